# --level N on levels whose content does not build: the run stops before it starts with
# exit code 2 and the error line with file and place, as --scene does for a broken scene.
#   -DRICOSHOT=exe -DASSETS=assets/ -DDATA=tests/data/game/broken -DWORK=scratch folder

include(${CMAKE_CURRENT_LIST_DIR}/shipped_assets.cmake)
link_shipped_assets(${WORK} ${ASSETS})
file(CREATE_LINK ${DATA}/levels ${WORK}/assets/levels SYMBOLIC)
set(ENV{RICOSHOT_ASSETS} ${WORK}/assets)

function(expect_refused level says)
  execute_process(
    COMMAND ${RICOSHOT} --headless --level ${level} --frames 30 --data-dir ${WORK}/data
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 2)
    message(FATAL_ERROR "--level ${level}: exit code ${rc}, expected 2\n${err}")
  endif()
  string(FIND "${err}" "${says}" at)
  if(at LESS 0)
    message(FATAL_ERROR "--level ${level}: the log does not say \"${says}\"\n${err}")
  endif()
  message(STATUS "--level ${level}: exit 2: ${says}")
endfunction()

expect_refused(1 "levels/typo.json: at /children/0/components/0/type: unknown component type \"Ragdol\"")
expect_refused(2 "--level 2: the level has no content")
expect_refused(3 "levels/huge.json: at line 2, column 15: not valid JSON: number overflow parsing '1e400'")
