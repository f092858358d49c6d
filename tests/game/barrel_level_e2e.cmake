# Plays a test level through the executable, headless: one bullet at a barrel standing
# in front of two enemies wins it (the blast kills both); shots into the sky lose it.
#   -DRICOSHOT=exe -DASSETS=assets/ -DDATA=tests/data/game/explosives -DWORK=scratch folder

# The shipped assets with the test catalogue and level in place of the real ones.
include(${CMAKE_CURRENT_LIST_DIR}/shipped_assets.cmake)
link_shipped_assets(${WORK} ${ASSETS})
file(CREATE_LINK ${DATA}/levels ${WORK}/assets/levels SYMBOLIC)
set(ENV{RICOSHOT_ASSETS} ${WORK}/assets)

function(play solution want_won want_ammo)
  execute_process(
    COMMAND ${RICOSHOT} --headless --level 1 --solution ${DATA}/${solution}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR err MATCHES "error:")
    message(FATAL_ERROR "${solution}: exit code ${rc}\n${err}")
  endif()
  string(STRIP "${out}" out)
  string(JSON won GET "${out}" won)
  string(JSON ammo GET "${out}" ammoLeft)
  if(NOT won STREQUAL want_won OR NOT ammo EQUAL want_ammo)
    message(FATAL_ERROR "${solution}: ${out}; expected won ${want_won} with ${want_ammo} bullets left")
  endif()
  message(STATUS "${solution}: ${out}")
endfunction()

play(solution.json ON 1)
play(miss.json OFF 0)
