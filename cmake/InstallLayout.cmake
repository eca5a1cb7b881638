# Where the installed pieces go, shared by the targets' install rules and the Debian packages.

# The SONAME follows the project version. While the major version is 0 every minor release may
# break the ABI (the CMake package says SameMinorVersion), so the minor version is part of it.
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(KDGA_SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
else()
  set(KDGA_SOVERSION ${PROJECT_VERSION_MAJOR})
endif()

# Producers share one folder beside the library, in which the library looks for them itself.
set(KDGA_PRODUCER_SUBDIR KdGenericDeviceAccess)
set(KDGA_PRODUCER_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/${KDGA_PRODUCER_SUBDIR})
