# Debian packages, made by CPack's DEB generator from the install components (scripts/package):
#   library       libkdgenericdeviceaccess<soversion>   the shared library
#   dev           libkdgenericdeviceaccess-dev          headers, link name, CMake package
#   tool          kdga                                  the command-line tool
#   python        python3-kdga                          the Python module, for the system python3
#   producer_<x>  kdga-producer-<x>                     one GenTL producer each
# They install under /usr. What only a system package installs (files under /etc, the module in
# Debian's dist-packages) is in rules that a plain `cmake --install` skips.
set(KDGA_PACKAGE_PREFIX /usr)
set(KDGA_PACKAGE_MAINTAINER "KdGenericDeviceAccess maintainers <kdga-maintainers@localhost>"
    CACHE STRING "the Maintainer field of the Debian packages")
set(kdga_package_files ${CMAKE_BINARY_DIR}/packaging)
set(kdga_library_package libkdgenericdeviceaccess${KDGA_SOVERSION})
set(kdga_packaged_components "")

# One package: its component, name, section, summary and description; a macro, as CPack reads
# the variables it sets at include(CPack).
macro(kdga_package component name section summary description)
  string(TOUPPER ${component} kdga_var)
  set(CPACK_DEBIAN_${kdga_var}_PACKAGE_NAME ${name})
  set(CPACK_DEBIAN_${kdga_var}_PACKAGE_SECTION ${section})
  set(CPACK_COMPONENT_${kdga_var}_DESCRIPTION "${summary}\n${description}")
  list(APPEND kdga_packaged_components ${component})
endmacro()

# A producer package, kdga-producer-<name>: the .cti in the producer folder, and a profile.d
# file that adds that folder to the GenTL search path of login shells. Files under /etc are
# conffiles, so dpkg keeps the user's edits. SYSCTL names a sysctl.d file to install as well.
macro(kdga_producer_package target name summary description)
  cmake_parse_arguments(kdga_producer "" "SYSCTL" "" ${ARGN})
  set(kdga_component producer_${name})
  set(KDGA_PRODUCER_PACKAGE kdga-producer-${name})
  set(KDGA_PRODUCER_DIRECTORY ${KDGA_PACKAGE_PREFIX}/${KDGA_PRODUCER_INSTALL_DIR})
  set(kdga_profile ${kdga_package_files}/${kdga_component}/${KDGA_PRODUCER_PACKAGE}.sh)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/producer-profile.sh.in ${kdga_profile} @ONLY)
  install(FILES $<TARGET_FILE:${target}> DESTINATION ${KDGA_PRODUCER_INSTALL_DIR}
          COMPONENT ${kdga_component})
  install(FILES ${kdga_profile} DESTINATION /etc/profile.d COMPONENT ${kdga_component}
          EXCLUDE_FROM_ALL)
  set(kdga_conffiles "/etc/profile.d/${KDGA_PRODUCER_PACKAGE}.sh\n")
  if(kdga_producer_SYSCTL)
    install(FILES ${kdga_producer_SYSCTL} DESTINATION /etc/sysctl.d
            RENAME 60-${KDGA_PRODUCER_PACKAGE}.conf COMPONENT ${kdga_component} EXCLUDE_FROM_ALL)
    string(APPEND kdga_conffiles "/etc/sysctl.d/60-${KDGA_PRODUCER_PACKAGE}.conf\n")
  endif()
  file(WRITE ${kdga_package_files}/${kdga_component}/conffiles "${kdga_conffiles}")
  kdga_package(${kdga_component} ${KDGA_PRODUCER_PACKAGE} misc "${summary}" "${description}")
  set(CPACK_DEBIAN_${kdga_var}_PACKAGE_CONTROL_EXTRA
      ${kdga_package_files}/${kdga_component}/conffiles)
endmacro()

# The search path variable of this build's word size.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(KDGA_SEARCH_PATH_VARIABLE GENICAM_GENTL64_PATH)
else()
  set(KDGA_SEARCH_PATH_VARIABLE GENICAM_GENTL32_PATH)
endif()

kdga_package(library ${kdga_library_package} libs "GenTL camera access library"
  "A C++ library that drives any GenICam GenTL producer: modules, buffers, events, features.")
# Packages built against this one need a library of at least its version under the SONAME.
file(WRITE ${kdga_package_files}/library/shlibs
     "libKdGenericDeviceAccess ${KDGA_SOVERSION} ${kdga_library_package} (>= ${PROJECT_VERSION})\n")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${kdga_package_files}/library/shlibs)

kdga_package(dev libkdgenericdeviceaccess-dev libdevel
  "GenTL camera access library: development files"
  "Headers and the CMake package, find_package(KdGenericDeviceAccess), for building hosts.")
set(CPACK_COMPONENT_DEV_DEPENDS library)

kdga_package(tool kdga utils "command-line tool for GenTL cameras"
  "Lists producers and cameras, reads and writes features and grabs frames to files.")
set(CPACK_COMPONENT_TOOL_DEPENDS library)
set(CPACK_DEBIAN_TOOL_PACKAGE_RECOMMENDS kdga-producer-sim)

kdga_producer_package(KdSimProducer sim "simulated GenTL camera"
  "KdSimProducer.cti: a GenTL producer with a virtual camera, for tests and demonstrations.")
if(TARGET KdGevProducer)
  kdga_producer_package(KdGevProducer gev "GigE Vision GenTL producer"
    "KdGevProducer.cti: a GenTL producer for GigE Vision cameras."
    SYSCTL ${PROJECT_SOURCE_DIR}/cmake/debian/kdga-producer-gev-sysctl.conf)
endif()

# The module is built for one interpreter, and only the system's python3 reads Debian's
# dist-packages (KDGA_PYTHON_INSTALL_DIR is where `cmake --install` puts it under a prefix).
if(TARGET kdga_python)
  execute_process(COMMAND ${Python3_EXECUTABLE} -c [[
import sys
major, minor = sys.version_info[:2]
print(f"{major}.{minor};{major}.{minor + 1};{sys.base_prefix}")]]
                  OUTPUT_VARIABLE kdga_python OUTPUT_STRIP_TRAILING_WHITESPACE)
  list(GET kdga_python 0 kdga_python_version)
  list(GET kdga_python 1 kdga_python_next)
  list(GET kdga_python 2 kdga_python_prefix)
  if(kdga_python_prefix STREQUAL KDGA_PACKAGE_PREFIX)
    # The module is the extension alone, or a folder kdga/ holding it beside Python files.
    set(kdga_python_dir lib/python3/dist-packages)
    if(EXISTS ${KDGA_PYTHON_BUILD_DIR}/kdga/__init__.py)
      string(APPEND kdga_python_dir /kdga)
      install(DIRECTORY ${KDGA_PYTHON_BUILD_DIR}/kdga/ DESTINATION ${kdga_python_dir}
              COMPONENT python EXCLUDE_FROM_ALL FILES_MATCHING
              PATTERN "*.py" PATTERN "*.pyi" PATTERN "py.typed" PATTERN "__pycache__" EXCLUDE)
    endif()
    install(TARGETS kdga_python LIBRARY DESTINATION ${kdga_python_dir} COMPONENT python
            EXCLUDE_FROM_ALL)
    kdga_package(python python3-kdga python "GenTL cameras in Python"
      "The module kdga: cameras of any GenTL producer, their features, frames as numpy arrays.")
    set(CPACK_COMPONENT_PYTHON_DEPENDS library)
    set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
        "python3 (>= ${kdga_python_version}~), python3 (<< ${kdga_python_next}), python3-numpy")
    set(CPACK_DEBIAN_PYTHON_PACKAGE_RECOMMENDS kdga-producer-sim)
  else()
    message(STATUS "python3-kdga is left out of the packages: the module is built for "
                   "${Python3_EXECUTABLE}, not for the system's python3")
  endif()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${kdga_packaged_components})
set(CPACK_PACKAGE_NAME kdgenericdeviceaccess)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${KDGA_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX ${KDGA_PACKAGE_PREFIX})
# The rules for /etc name absolute folders: staged under DESTDIR with the packages' prefix.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX ${KDGA_PACKAGE_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
# Dependencies on other packages are computed from the binaries. dpkg-shlibdeps runs in each
# component's staging folder and finds our own library in the library component's; the
# dependency on that package comes from the component dependencies above.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    ../library${KDGA_PACKAGE_PREFIX}/${CMAKE_INSTALL_LIBDIR})
include(CPack)
