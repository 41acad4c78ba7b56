# Embeds the SAT's schemas and transformations named by resources/manifest.tsv into flnx_core.
# The generator reads them from SAT_RESOURCES_DIR at build time; nothing of the SAT is committed.
set(FLNX_RESOURCE_GEN_DIR "${CMAKE_BINARY_DIR}/generated/resources")
set(FLNX_RESOURCE_SOURCE "${FLNX_RESOURCE_GEN_DIR}/embedded_resources.cpp")
find_program(FLNX_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT FLNX_PYTHON3)
  message(FATAL_ERROR "/usr/bin/python3 (with python3-lxml) is needed to embed the SAT resources")
endif()
if(NOT EXISTS "${SAT_RESOURCES_DIR}/www.sat.gob.mx")
  message(FATAL_ERROR "SAT_RESOURCES_DIR (${SAT_RESOURCES_DIR}) does not hold www.sat.gob.mx/")
endif()
add_custom_command(
  OUTPUT "${FLNX_RESOURCE_SOURCE}"
  COMMAND "${FLNX_PYTHON3}" "${CMAKE_SOURCE_DIR}/tools/embed_resources.py"
          --manifest "${CMAKE_SOURCE_DIR}/resources/manifest.tsv"
          --sat-dir "${SAT_RESOURCES_DIR}" --out-dir "${FLNX_RESOURCE_GEN_DIR}"
  DEPENDS "${CMAKE_SOURCE_DIR}/tools/embed_resources.py" "${CMAKE_SOURCE_DIR}/resources/manifest.tsv"
  DEPFILE "${FLNX_RESOURCE_GEN_DIR}/embedded_resources.d"
  COMMENT "Embedding the SAT schemas and transformations"
  VERBATIM)
target_sources(flnx_core PRIVATE "${FLNX_RESOURCE_SOURCE}")

# The cadena stylesheets translated into tables the library walks (stamping/cadena_program.h).
# The translator refuses any construct it does not know, which fails the build.
set(FLNX_CADENA_SOURCE "${CMAKE_BINARY_DIR}/generated/stamping/cadena_programs.cpp")
add_custom_command(
  OUTPUT "${FLNX_CADENA_SOURCE}"
  COMMAND "${FLNX_PYTHON3}" "${CMAKE_SOURCE_DIR}/tools/gen_cadena.py"
          --sat-dir "${SAT_RESOURCES_DIR}" --manifest "${CMAKE_SOURCE_DIR}/resources/manifest.tsv"
          --program Cfdi40=1025 --program Retenciones20=1026
          --program TimbreFiscalDigital11=www.sat.gob.mx/sitio_internet/cfd/TimbreFiscalDigital/cadenaoriginal_TFD_1_1.xslt
          --out "${FLNX_CADENA_SOURCE}" --depfile "${FLNX_CADENA_SOURCE}.d"
  DEPENDS "${CMAKE_SOURCE_DIR}/tools/gen_cadena.py" "${CMAKE_SOURCE_DIR}/resources/manifest.tsv"
  DEPFILE "${FLNX_CADENA_SOURCE}.d"
  COMMENT "Translating the SAT's cadena stylesheets"
  VERBATIM)
target_sources(flnx_core PRIVATE "${FLNX_CADENA_SOURCE}")
