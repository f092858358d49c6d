# The terrain, water, torch, storm and scenery-effect templates played headless in their showcase scenes
# for two seconds and drawn: nothing may log an error or a warning, and a picture is made.
foreach(scene scenery_showcase ground_showcase storm_showcase effects_showcase)
  set(out ${OUTDIR}/${scene}.png)
  file(REMOVE ${out})
  execute_process(
    COMMAND ${RICOSHOT} --headless --scene ${SCENES}/${scene}.json --frames 120 --size 640x360
      --screenshot ${out} --data-dir ${OUTDIR}/data --seed 3
    RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${scene}: ricoshot exited with ${rc}: ${err}")
  endif()
  string(TOLOWER "${log}${err}" all)
  if(all MATCHES "error|warning")
    message(FATAL_ERROR "${scene} logged: ${log}${err}")
  endif()
  if(NOT EXISTS ${out})
    message(FATAL_ERROR "${scene}: no picture written")
  endif()
endforeach()
