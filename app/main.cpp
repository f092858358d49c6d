/*
 * Runs the engine on the game's configuration; its result becomes the exit status.
 */
#include "game/game_app.hpp"

int main(int argc, char** argv) { return engine::RunApp(argc, argv, game::MakeAppConfig()); }
