#pragma once
// Figures of the save format made with the openssl command line (the commands are in
// crypto_test.cpp), for the test assets' key material.

#include <string>

namespace save_figures {

inline const std::string kPass = "QWERTY";
inline const std::string kSalt = "Test Salting!";
inline const std::string kIv = "TestVector123456";
// A new game on the three-level test catalogue, as stored.
inline const std::string kNewGame =
    R"({"blood":false,"sound":true,"noAds":false,"tutor":true,"slowMo":true,"levelsOpen":[true,false,false],"stars":0,"curLevel":0,"levelsStars":[0,0,0]})";
inline const std::string kNewGameCipher =
    "N+Sn3eidiGb2dLAM4Or0fi3SR0MmGT+k/CEA/"
    "Asw72PcXL20Lfk0Kt9vd2docSSojigBODn+fBx+SnVW2jCeGg46CIBMXb10Dxh7Jcpp4LDFu/"
    "gBYitO7clfuTJq1ryZuRsNxLLHanz3knEh6kQMLPsFBPR4BgHDJ60A+F3M3oo5XcENpC53gL/"
    "XjZmPiOex95YmvaBAOxpT8D2vq7sheg==";

}  // namespace save_figures
