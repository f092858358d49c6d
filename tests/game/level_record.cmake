# Which record --level plays on: a fresh one that touches nothing of the player's own,
# or with --data-dir the record of that folder, which the run saves into.
#   -DRICOSHOT=exe -DSOLUTION=assets/levels/solutions/level01.json -DWORK=scratch folder
file(REMOVE_RECURSE ${WORK})
set(ENV{XDG_DATA_HOME} ${WORK}/xdg)
set(ENV{HOME} ${WORK}/home)

execute_process(COMMAND ${RICOSHOT} --headless --level 1 --solution ${SOLUTION}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "fresh record: exit code ${rc}\n${err}")
endif()
if(EXISTS ${WORK}/xdg/ricoshot OR EXISTS ${WORK}/home/.local/share/ricoshot)
  message(FATAL_ERROR "a run on a fresh record wrote into the player's data folder")
endif()

execute_process(COMMAND ${RICOSHOT} --headless --level 1 --solution ${SOLUTION}
                        --data-dir ${WORK}/own
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "--data-dir: exit code ${rc}\n${err}")
endif()
if(NOT EXISTS ${WORK}/own/settings.json)
  message(FATAL_ERROR "--data-dir: the run kept no record in the folder given")
endif()
file(READ ${WORK}/own/settings.json stored)
string(JSON record ERROR_VARIABLE jerr GET "${stored}" PlayerData)
if(jerr OR record STREQUAL "")
  message(FATAL_ERROR "--data-dir: no progress record in ${WORK}/own/settings.json\n${stored}")
endif()
# A second run plays on that record: it stays readable and is not moved aside.
execute_process(COMMAND ${RICOSHOT} --headless --level 1 --solution ${SOLUTION}
                        --data-dir ${WORK}/own
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR err MATCHES "could not be read")
  message(FATAL_ERROR "--data-dir, second run: exit code ${rc}\n${err}")
endif()
file(GLOB aside ${WORK}/own/settings.json.corrupt-*)
if(aside)
  message(FATAL_ERROR "--data-dir, second run: the record was moved aside")
endif()
