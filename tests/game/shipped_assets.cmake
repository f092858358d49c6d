# link_shipped_assets(WORK ASSETS): a fresh folder WORK/assets holding links to every
# entry of the shipped ASSETS folder except levels/, which the caller fills with its own.
function(link_shipped_assets work assets)
  file(REMOVE_RECURSE ${work})
  file(MAKE_DIRECTORY ${work}/assets)
  file(GLOB entries RELATIVE ${assets} ${assets}/*)
  foreach(e ${entries})
    if(NOT e STREQUAL "levels")
      file(CREATE_LINK ${assets}/${e} ${work}/assets/${e} SYMBOLIC)
    endif()
  endforeach()
endfunction()
