# Runs the executable headless with --screenshot, as on a machine without a display,
# and checks the picture it writes: a PNG of the asked size.
file(REMOVE ${OUT})
execute_process(
  COMMAND ${RICOSHOT} --headless --scene ${SCENE} --frames 5 --size 640x360 --screenshot ${OUT} --data-dir ${DATA}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ricoshot exited with ${rc}")
endif()
if(NOT EXISTS ${OUT})
  message(FATAL_ERROR "no screenshot written to ${OUT}")
endif()
file(READ ${OUT} head LIMIT 24 HEX)
string(SUBSTRING "${head}" 0 16 signature)
string(SUBSTRING "${head}" 32 16 size)
if(NOT signature STREQUAL "89504e470d0a1a0a")
  message(FATAL_ERROR "${OUT} is not a PNG (${signature})")
endif()
if(NOT size STREQUAL "0000028000000168")
  message(FATAL_ERROR "${OUT} is not 640x360 (IHDR ${size})")
endif()
# A screenshot that cannot be written is an error exit, not a crash.
execute_process(
  COMMAND ${RICOSHOT} --headless --scene ${SCENE} --frames 1 --screenshot ${OUT}.missing-dir/x.png --data-dir ${DATA}
  RESULT_VARIABLE rc2 ERROR_VARIABLE err2)
if(NOT rc2 EQUAL 1)
  message(FATAL_ERROR "an unwritable screenshot gave exit code ${rc2}, expected 1: ${err2}")
endif()
