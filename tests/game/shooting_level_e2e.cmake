# Plays the shipped level scene through the executable, headless, on a test catalogue
# whose one level holds the shooter, an enemy figure and a scripted finger (press on the
# enemy's head at 0.3 s, release at 0.6 s), and reads the outcome from --dump: the head
# shot kills, slow motion runs, the level is won and the result panel slides in later.
#   -DRICOSHOT=exe -DASSETS=assets/ -DDATA=tests/data/game/shooting -DWORK=scratch folder

# The shipped assets with the test catalogue in place of the real one.
include(${CMAKE_CURRENT_LIST_DIR}/shipped_assets.cmake)
link_shipped_assets(${WORK} ${ASSETS})
file(MAKE_DIRECTORY ${WORK}/assets/levels)
file(GLOB levels ${ASSETS}/levels/*.json ${DATA}/levels/shooting_*.json)
foreach(f ${levels})
  get_filename_component(n ${f} NAME)
  file(CREATE_LINK ${f} ${WORK}/assets/levels/${n} SYMBOLIC)
endforeach()
file(REMOVE ${WORK}/assets/levels/catalogue.json)
file(CREATE_LINK ${DATA}/levels/e2e_catalogue.json ${WORK}/assets/levels/catalogue.json SYMBOLIC)
set(ENV{RICOSHOT_ASSETS} ${WORK}/assets)

function(expect what got want)
  if(NOT "${got}" STREQUAL "${want}")
    message(FATAL_ERROR "${what}: got \"${got}\", expected \"${want}\"")
  endif()
endfunction()

# Runs `frames` frames and sets, in the caller: ammo, enemies, active, completed, gameOver,
# slowMo (LevelManager), alive (the enemy's Ragdoll), head (the head is a root object:
# torn off), panelY (the result panel's anchored y), timeScale.
function(play frames)
  set(out ${WORK}/dump-${frames}.json)
  execute_process(
    COMMAND ${RICOSHOT} --headless --scene LevelScene --frames ${frames} --dump ${out}
            --data-dir ${WORK}/data-${frames}
    RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${frames} frames: exit code ${rc}\n${err}")
  endif()
  if(err MATCHES "error:")
    message(FATAL_ERROR "${frames} frames: the run logged an error\n${err}")
  endif()
  file(READ ${out} dump)
  string(JSON ts GET "${dump}" timeScale)
  set(head OFF)
  set(alive missing)
  set(panelY missing)
  string(JSON n LENGTH "${dump}" objects)
  math(EXPR last "${n} - 1")
  foreach(i RANGE ${last})
    string(JSON path GET "${dump}" objects ${i} path)
    if(path STREQUAL "Head")
      set(head ON)
    endif()
    if(NOT path MATCHES "^(Level|HeadShot/Enemy|Canvas/ResultPanel)$")
      continue()
    endif()
    string(JSON nc LENGTH "${dump}" objects ${i} components)
    math(EXPR lastc "${nc} - 1")
    foreach(c RANGE ${lastc})
      string(JSON type GET "${dump}" objects ${i} components ${c} type)
      if(type STREQUAL "LevelManager")
        foreach(f curAmmo enemiesAlive active completed gameOver slowMo)
          string(JSON v_${f} GET "${dump}" objects ${i} components ${c} ${f})
        endforeach()
      elseif(type STREQUAL "Ragdoll")
        string(JSON alive GET "${dump}" objects ${i} components ${c} isAlive)
      elseif(type STREQUAL "UiRect" AND path STREQUAL "Canvas/ResultPanel")
        string(JSON panelY GET "${dump}" objects ${i} components ${c} anchoredPosition 1)
      endif()
    endforeach()
  endforeach()
  foreach(f curAmmo enemiesAlive active completed gameOver slowMo)
    if(NOT DEFINED v_${f})
      message(FATAL_ERROR "${frames} frames: no LevelManager in the dump")
    endif()
  endforeach()
  set(ammo ${v_curAmmo} PARENT_SCOPE)
  set(enemies ${v_enemiesAlive} PARENT_SCOPE)
  set(active ${v_active} PARENT_SCOPE)
  set(completed ${v_completed} PARENT_SCOPE)
  set(gameOver ${v_gameOver} PARENT_SCOPE)
  set(slowMo ${v_slowMo} PARENT_SCOPE)
  set(alive ${alive} PARENT_SCOPE)
  set(head ${head} PARENT_SCOPE)
  set(panelY ${panelY} PARENT_SCOPE)
  set(timeScale ${ts} PARENT_SCOPE)
endfunction()

# 0.5 s: aiming, nothing fired yet.
play(30)
expect("aiming curAmmo" ${ammo} 1)
expect("aiming enemy alive" ${alive} ON)
expect("aiming enemiesAlive" ${enemies} 1)

# 2.5 s: the shot (0.6 s) hit the head at about 1.1 s: dead, head off, slow motion on,
# the level won; the result panel waits two game seconds.
play(150)
expect("after the shot curAmmo" ${ammo} 0)
expect("after the shot enemy alive" ${alive} OFF)
expect("after the shot head torn off" ${head} ON)
expect("after the shot enemiesAlive" ${enemies} 0)
expect("after the shot completed" ${completed} ON)
expect("after the shot active" ${active} OFF)
expect("after the shot slowMo" ${slowMo} ON)
expect("after the shot time scale" ${timeScale} 0.5)
expect("after the shot result panel still hidden" ${panelY} 800.0)

# 5.5 s: slow motion over, the panel has slid to the centre; not lost.
play(330)
expect("won slowMo" ${slowMo} OFF)
expect("won time scale" ${timeScale} 1.0)
expect("won result panel shown" ${panelY} 0.0)
expect("won gameOver" ${gameOver} OFF)
