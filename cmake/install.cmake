# What `cmake --install` puts under the prefix: libflnx.so with its versioned SONAME and links, the
# flnx program, the public headers with the generated umbrella header flnx/flnx.h, a pkg-config
# file and a CMake package (imported target flnx::flnx). The SAT's files are embedded in the
# library, so nothing else is needed at run time.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set_target_properties(flnx_shared PROPERTIES
  VERSION "${PROJECT_VERSION}" SOVERSION "${PROJECT_VERSION_MAJOR}" EXPORT_NAME flnx)

install(TARGETS flnx_shared EXPORT flnxTargets
  LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}"
  INCLUDES DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}")
install(TARGETS flnx RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(DIRECTORY "${CMAKE_SOURCE_DIR}/include/flnx" "${FLNX_GENERATED_INCLUDE_DIR}/flnx"
  DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}" FILES_MATCHING PATTERN "*.h")

set(FLNX_CMAKE_PACKAGE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/flnx")
install(EXPORT flnxTargets NAMESPACE flnx:: DESTINATION "${FLNX_CMAKE_PACKAGE_DIR}")
configure_package_config_file("${CMAKE_CURRENT_LIST_DIR}/flnxConfig.cmake.in"
  "${CMAKE_BINARY_DIR}/flnxConfig.cmake" INSTALL_DESTINATION "${FLNX_CMAKE_PACKAGE_DIR}")
write_basic_package_version_file("${CMAKE_BINARY_DIR}/flnxConfigVersion.cmake"
  VERSION "${PROJECT_VERSION}" COMPATIBILITY SameMajorVersion)
install(FILES "${CMAKE_BINARY_DIR}/flnxConfig.cmake" "${CMAKE_BINARY_DIR}/flnxConfigVersion.cmake"
  DESTINATION "${FLNX_CMAKE_PACKAGE_DIR}")

# flnx.pc names the prefix the files are installed under, which `cmake --install --prefix` and
# cpack choose only at install time, so it is written then. The libraries libflnx.so links go to
# Libs.private only: as Requires.private, pkg-config would ask for their -dev packages even for
# --cflags.
set(FLNX_PC_LIBS_PRIVATE "-lxslt -lexslt -lxml2 -lcurl -lssl -lcrypto -lminizip -lz -lqrencode -ljpeg -lstdc++ -lm")
install(CODE "
  set(FLNX_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  set(FLNX_PC_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
  set(FLNX_PC_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
  set(FLNX_PC_VERSION \"${PROJECT_VERSION}\")
  set(FLNX_PC_LIBS_PRIVATE \"${FLNX_PC_LIBS_PRIVATE}\")
  configure_file(\"${CMAKE_CURRENT_LIST_DIR}/flnx.pc.in\" \"${CMAKE_BINARY_DIR}/flnx.pc\" @ONLY)
  file(INSTALL \"${CMAKE_BINARY_DIR}/flnx.pc\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig\")
")
