# Which interpreter the kdga package is built for, and what an interpreter lacks. Included by
# CMakeLists.txt; `cmake [-DINTERPRETER=path] -P PythonInterpreter.cmake` says what
# configuring would decide, without configuring.
set(KDGA_PYTHON_MODULES numpy pybind11)

# Sets <out> to the first of KDGA_PYTHON_MODULES that <interpreter> cannot import; empty when
# it has them all.
function(kdga_python_missing interpreter out)
  foreach(module IN LISTS KDGA_PYTHON_MODULES)
    execute_process(COMMAND "${interpreter}" -c "import ${module}" RESULT_VARIABLE failed
                    OUTPUT_QUIET ERROR_QUIET)
    if(NOT failed EQUAL 0)
      set(${out} ${module} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

# Sets <out> to the first python3 on PATH that has them all, saying which it passes over (a
# version manager's shim ahead of the distribution's interpreter); empty when none has.
function(kdga_python_on_path out)
  string(REPLACE ":" ";" dirs "$ENV{PATH}")
  foreach(dir IN LISTS dirs)
    if(EXISTS "${dir}/python3")
      kdga_python_missing("${dir}/python3" missing)
      if(missing STREQUAL "")
        set(${out} "${dir}/python3" PARENT_SCOPE)
        return()
      endif()
      message(STATUS "kdga Python module: passing over ${dir}/python3, which has no ${missing}")
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(INTERPRETER)
    kdga_python_missing("${INTERPRETER}" missing)
    message(STATUS "missing: ${missing}")
  else()
    kdga_python_on_path(chosen)
    message(STATUS "chosen: ${chosen}")
  endif()
endif()
