# The exported C interface, generated from the export table (exports/*.toml) by
# tools/gen_exports.py: the shims and the script runner's name table join the core archive;
# libflnx.so is that archive linked whole, exporting exactly the table's names.
file(GLOB FLNX_EXPORT_TABLES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/exports/*.toml")
set(FLNX_EXPORTS_GEN_DIR "${CMAKE_BINARY_DIR}/generated/exports")
set(FLNX_EXPORT_SHIMS "${FLNX_EXPORTS_GEN_DIR}/script_names.cpp"
                      "${FLNX_EXPORTS_GEN_DIR}/result_code_names.cpp")
foreach(table IN LISTS FLNX_EXPORT_TABLES)
  get_filename_component(family "${table}" NAME_WE)
  list(APPEND FLNX_EXPORT_SHIMS "${FLNX_EXPORTS_GEN_DIR}/exports_${family}.cpp")
endforeach()
set(FLNX_VERSION_SCRIPT "${FLNX_EXPORTS_GEN_DIR}/flnx.map")
set(FLNX_EXPORT_ENTRIES "${FLNX_EXPORTS_GEN_DIR}/export_entries.txt")
set(FLNX_EXPORT_PROBES "${FLNX_EXPORTS_GEN_DIR}/export_probes.c")
# flnx/flnx.h, which includes every family's header, is made from the tables too.
set(FLNX_GENERATED_INCLUDE_DIR "${CMAKE_BINARY_DIR}/generated/include")

add_custom_command(
  OUTPUT ${FLNX_EXPORT_SHIMS} "${FLNX_VERSION_SCRIPT}" "${FLNX_EXPORT_ENTRIES}"
         "${FLNX_EXPORT_PROBES}" "${FLNX_EXPORTS_GEN_DIR}/export_probes.h"
         "${FLNX_GENERATED_INCLUDE_DIR}/flnx/flnx.h"
  COMMAND /usr/bin/python3 "${CMAKE_SOURCE_DIR}/tools/gen_exports.py" build
          --out "${FLNX_EXPORTS_GEN_DIR}" --include-out "${FLNX_GENERATED_INCLUDE_DIR}"
  DEPENDS ${FLNX_EXPORT_TABLES} "${CMAKE_SOURCE_DIR}/tools/gen_exports.py"
  COMMENT "Generating the exports from the export table"
  VERBATIM)

target_sources(flnx_core PRIVATE "${CMAKE_SOURCE_DIR}/exports/shim_support.cpp" ${FLNX_EXPORT_SHIMS})
target_include_directories(flnx_core PUBLIC "${FLNX_GENERATED_INCLUDE_DIR}")

add_library(flnx_shared SHARED "${CMAKE_SOURCE_DIR}/exports/library.cpp")
set_target_properties(flnx_shared PROPERTIES OUTPUT_NAME flnx LINK_DEPENDS "${FLNX_VERSION_SCRIPT}")
target_link_libraries(flnx_shared PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,flnx_core>")
target_include_directories(flnx_shared PUBLIC
  "$<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}/include;${FLNX_GENERATED_INCLUDE_DIR}>")
target_link_options(flnx_shared PRIVATE "-Wl,--version-script=${FLNX_VERSION_SCRIPT}")
if(NOT FLNX_SANITIZE)
  target_link_options(flnx_shared PRIVATE "-Wl,--no-undefined")
endif()
