# The web version: the game as WebAssembly in one page (web/shell.html), the assets
# packed beside it (index.data), built with Emscripten against the libraries that
# scripts/web/build-libs.sh makes from Debian's sources. scripts/web-build.sh runs it.

# The page's own queries (app/page_api_web.cpp) join the game in the one program.
target_sources(ricoshot PRIVATE ${CMAKE_SOURCE_DIR}/app/page_api_web.cpp)

set(RICOSHOT_SITE_DIR ${CMAKE_BINARY_DIR}/site)
set_target_properties(ricoshot PROPERTIES
  OUTPUT_NAME index
  SUFFIX ".html"
  RUNTIME_OUTPUT_DIRECTORY ${RICOSHOT_SITE_DIR})

target_link_options(ricoshot PRIVATE
  # C++ exceptions carry the loaders' error reports.
  -fexceptions
  # The assets at /assets of the page's file system, fetched as one file before start.
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--exclude-file ${CMAKE_SOURCE_DIR}/assets/ricoshot.desktop"
  "SHELL:--shell-file ${CMAKE_SOURCE_DIR}/web/shell.html"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
  # Stored settings live in IndexedDB.
  -lidbfs.js
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  # The game holds about 15 MB by level 12; the heap grows past this when it must.
  -sINITIAL_MEMORY=33554432
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=ccall,cwrap,UTF8ToString
  # SDL's audio calls helpers of Emscripten's that link only when named (their names
  # begin with "$", so they are read from a file rather than passed through the shell).
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library-funcs.json
  # The page is small; Debian's Emscripten lacks the HTML minifier it would run.
  -sMINIFY_HTML=0)
# A changed asset, page or page script packs and links again.
file(GLOB_RECURSE RICOSHOT_WEB_ASSETS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
set_property(TARGET ricoshot APPEND PROPERTY LINK_DEPENDS
  ${CMAKE_SOURCE_DIR}/web/shell.html ${CMAKE_SOURCE_DIR}/web/pre.js ${RICOSHOT_WEB_ASSETS})
