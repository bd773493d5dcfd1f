# What a build for this platform lacks. A library, test or mireva-cli subcommand that
# NEEDS one of these features is left out of the build, and the build says so: the
# configure step lists it, and mireva-cli names each subcommand it lacks with the reason.
#   QT        Qt 6 (the widgets, the PDF report and the chart pictures)
#   SQLITE3   SQLite 3
#   XLSXWRITER  libxlsxwriter (the workbook tests' reference writer)
#   POSIX     a POSIX system (fork, pseudo-terminals, signals)
# mireva_platform_lacks(FEATURE WHY): this build has no FEATURE; WHY says it to the user.
function(mireva_platform_lacks feature why)
  set_property(GLOBAL PROPERTY MIREVA_LACKS_${feature} "${why}")
endfunction()

# mireva_unmet_need(OUT [NEEDS FEATURE...] [USES TARGET...]): in OUT, why something that
# needs these features and builds on these targets cannot be built here; empty when it can.
function(mireva_unmet_need out)
  cmake_parse_arguments(PARSE_ARGV 1 N "" "" "NEEDS;USES")
  set(reason "")
  foreach(feature IN LISTS N_NEEDS)
    get_property(why GLOBAL PROPERTY MIREVA_LACKS_${feature})
    if(NOT "${why}" STREQUAL "")
      set(reason "${why}")
      break()
    endif()
  endforeach()
  if("${reason}" STREQUAL "")
    foreach(target IN LISTS N_USES)
      # Targets of this project are named mireva_*; one that was left out takes its reason along.
      if(target MATCHES "^mireva_" AND NOT TARGET ${target})
        get_property(why GLOBAL PROPERTY MIREVA_LEFT_OUT_WHY_${target})
        if(NOT "${why}" STREQUAL "")
          set(reason "${why}")
        else()
          set(reason "${target} is not part of this build")
        endif()
        break()
      endif()
    endforeach()
  endif()
  set(${out} "${reason}" PARENT_SCOPE)
endfunction()

# mireva_leave_out(NAME WHY): records that NAME is not built here and why.
function(mireva_leave_out name why)
  set_property(GLOBAL PROPERTY MIREVA_LEFT_OUT_WHY_${name} "${why}")
  set_property(GLOBAL APPEND PROPERTY MIREVA_LEFT_OUT "${name}: ${why}")
  message(STATUS "Left out of this build: ${name} (${why})")
endfunction()

# mireva_add_library(NAME SOURCE... [USES LIBRARY...] [NEEDS FEATURE...])
# The static library of one folder under src/: its sources, src/ as the root of the
# includes of the library and of everything that links it, and the libraries it builds
# on, passed on to whatever links it. A library that needs a feature this platform
# lacks (see mireva_platform_lacks) is left out, and so is everything that uses it.
function(mireva_add_library name)
  cmake_parse_arguments(PARSE_ARGV 1 LIB "" "" "USES;NEEDS")
  mireva_unmet_need(reason NEEDS ${LIB_NEEDS} USES ${LIB_USES})
  if(NOT "${reason}" STREQUAL "")
    mireva_leave_out(${name} "${reason}")
    return()
  endif()
  add_library(${name} STATIC ${LIB_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  if(LIB_USES)
    target_link_libraries(${name} PUBLIC ${LIB_USES})
  endif()
endfunction()
