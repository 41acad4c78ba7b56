# `cpack -G DEB` in the build folder makes flnx_<version>_<arch>.deb: the installed tree under /usr,
# stripped, with the run-time dependencies found by dpkg-shlibdeps from the libraries it links, and
# a shlibs file with the ldconfig trigger for libflnx.so.
set(CPACK_PACKAGE_NAME flnx)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Mexican electronic tax documents (CFDI 4.0, Retenciones 2.0)")
set(CPACK_PACKAGE_DESCRIPTION "libflnx.so and the flnx program: build, seal, validate and stamp CFDI 4.0 and Retenciones 2.0 documents, and call the PAC and SAT services around them, through a flat C interface. Headers, pkg-config file and CMake package included.")
set(CPACK_PACKAGE_CONTACT "flnx maintainers <maintainers@flnx.invalid>")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
# Installed with DESTDIR, so that what is written at install time (flnx.pc) names /usr.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
include(CPack)
