# Plays the test level through the executable, headless, and reads the play state from
# --dump: start values, shots lowering curAmmo and the icons (gold ones first), the win
# with its result panel two seconds later, and the loss three seconds after the last
# shot. The scenes' LevelTestDriver fires the shots and the kill at fixed game times
# (level_win: shots at 0.5 s and 1 s, a kill at 1.5 s; level_lose: five shots by 1 s).
#   -DRICOSHOT=exe -DASSETS=tests/data/game -DWORK=scratch folder

set(ENV{RICOSHOT_ASSETS} ${ASSETS})

# Runs `scene` for `frames` frames and sets, in the caller: ammo, enemies, active,
# completed, gameOver, icons (names of the panel's children in order), panel (on/off).
function(play scene frames)
  set(data ${WORK}/data-${scene}-${frames})
  set(out ${WORK}/${scene}-${frames}.json)
  file(REMOVE_RECURSE ${data})
  file(REMOVE ${out})
  execute_process(
    COMMAND ${RICOSHOT} --headless --scene ${ASSETS}/scenes/${scene}.json --frames ${frames}
            --dump ${out} --data-dir ${data}
    RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${scene}, ${frames} frames: exit code ${rc}\n${err}")
  endif()
  if(err MATCHES "error:")
    message(FATAL_ERROR "${scene}, ${frames} frames: the run logged an error\n${err}")
  endif()
  file(READ ${out} dump)
  set(icons "")
  set(panel "missing")
  set(found OFF)
  string(JSON n LENGTH "${dump}" objects)
  math(EXPR last "${n} - 1")
  foreach(i RANGE ${last})
    string(JSON path GET "${dump}" objects ${i} path)
    string(JSON name GET "${dump}" objects ${i} name)
    if(path MATCHES "^Canvas/AmmoPanel/[^/]+$")
      list(APPEND icons ${name})
    elseif(path STREQUAL "Canvas/ResultPanel")
      string(JSON panel GET "${dump}" objects ${i} active)
    elseif(path STREQUAL "Level")
      string(JSON nc LENGTH "${dump}" objects ${i} components)
      math(EXPR lastc "${nc} - 1")
      foreach(c RANGE ${lastc})
        string(JSON type GET "${dump}" objects ${i} components ${c} type)
        if(type STREQUAL "LevelManager")
          set(found ON)
          foreach(f curAmmo enemiesAlive active completed gameOver)
            string(JSON v_${f} GET "${dump}" objects ${i} components ${c} ${f})
          endforeach()
        endif()
      endforeach()
    endif()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "${scene}, ${frames} frames: no LevelManager in the dump")
  endif()
  set(ammo ${v_curAmmo} PARENT_SCOPE)
  set(enemies ${v_enemiesAlive} PARENT_SCOPE)
  set(active ${v_active} PARENT_SCOPE)
  set(completed ${v_completed} PARENT_SCOPE)
  set(gameOver ${v_gameOver} PARENT_SCOPE)
  set(icons "${icons}" PARENT_SCOPE)
  set(panel ${panel} PARENT_SCOPE)
endfunction()

function(expect what got want)
  if(NOT "${got}" STREQUAL "${want}")
    message(FATAL_ERROR "${what}: got \"${got}\", expected \"${want}\"")
  endif()
endfunction()

# Start: 3 regular and 2 gold bullets, one enemy (the bystander is not counted).
play(level_win 1)
expect("start curAmmo" ${ammo} 5)
expect("start enemiesAlive" ${enemies} 1)
expect("start active" ${active} ON)
expect("start icons" "${icons}" "Ammo;Ammo;Ammo;GoldAmmo;GoldAmmo")
expect("start result panel" ${panel} OFF)

# The first shot (0.5 s) takes a gold icon, the second (1 s) the other.
play(level_win 45)
expect("one shot curAmmo" ${ammo} 4)
expect("one shot icons" "${icons}" "Ammo;Ammo;Ammo;GoldAmmo")
play(level_win 75)
expect("two shots curAmmo" ${ammo} 3)
expect("two shots icons" "${icons}" "Ammo;Ammo;Ammo")

# The kill (1.5 s) wins; the panel comes 2 s later (3.5 s).
play(level_win 100)
expect("won completed" ${completed} ON)
expect("won active" ${active} OFF)
expect("won enemiesAlive" ${enemies} 0)
expect("won, before 2 s, result panel" ${panel} OFF)
play(level_win 220)
expect("won, after 2 s, result panel" ${panel} ON)
expect("won gameOver" ${gameOver} OFF)

# Five shots by 1 s, no kill: still playing at 3.5 s, lost at 4 s with the panel at once.
play(level_lose 210)
expect("out of bullets curAmmo" ${ammo} 0)
expect("out of bullets icons" "${icons}" "")
expect("out of bullets, within 3 s, active" ${active} ON)
expect("out of bullets, within 3 s, gameOver" ${gameOver} OFF)
play(level_lose 250)
expect("lost gameOver" ${gameOver} ON)
expect("lost active" ${active} OFF)
expect("lost completed" ${completed} OFF)
expect("lost result panel" ${panel} ON)
