# The platform's own source files. Where a service is the platform's to give,
# its file is named for the widest set of systems it works on, and
#   kvadrel_platform_source(<target> <base>)
# adds to <target> the first of these that lies beside the calling
# CMakeLists.txt (<base> may start with a folder):
#   <base>_<system>.cpp   the system's own, <system> being CMAKE_SYSTEM_NAME
#                         in lower case: linux, darwin, freebsd, windows, ...
#   <base>_posix.cpp      any POSIX system (CMake's UNIX)
#   <base>_portable.cpp   any system, in standard C++ and Qt alone
# When none fits, configuring stops and names the files a port may add.
function(kvadrel_platform_source target base)
  string(TOLOWER "${CMAKE_SYSTEM_NAME}" system)
  set(candidates ${base}_${system}.cpp)
  if(UNIX)
    list(APPEND candidates ${base}_posix.cpp)
  endif()
  list(APPEND candidates ${base}_portable.cpp)
  foreach(file IN LISTS candidates)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${file})
      target_sources(${target} PRIVATE ${file})
      return()
    endif()
  endforeach()
  list(JOIN candidates ", " names)
  message(FATAL_ERROR "No ${base} for ${CMAKE_SYSTEM_NAME} in ${CMAKE_CURRENT_SOURCE_DIR}: add one of ${names}")
endfunction()
