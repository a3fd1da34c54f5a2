# Windows resources of Update.exe (manifest, version block, icon) and how it is linked.
# Included from UpdateExe/CMakeLists.txt on Windows builds only.

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(UPDATE_MANIFEST_ARCH amd64)
else()
  set(UPDATE_MANIFEST_ARCH x86)
endif()

set(UPDATE_RESOURCE_DIR ${CMAKE_CURRENT_LIST_DIR})
set(UPDATE_MANIFEST_FILE ${CMAKE_CURRENT_BINARY_DIR}/Update.manifest)
configure_file(${UPDATE_RESOURCE_DIR}/Update.manifest.in ${UPDATE_MANIFEST_FILE} @ONLY)
configure_file(${UPDATE_RESOURCE_DIR}/Update.rc.in ${CMAKE_CURRENT_BINARY_DIR}/Update.rc @ONLY)

target_sources(Update PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/Update.rc)
# windres does not see the files the script names; rebuild the resources when they change.
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/Update.rc PROPERTIES
  OBJECT_DEPENDS "${UPDATE_MANIFEST_FILE};${UPDATE_RESOURCE_DIR}/Update.ico")

# A GUI program with the run time linked in, so the one file runs on a bare system; the system
# libraries come with the framework.
set_target_properties(Update PROPERTIES OUTPUT_NAME Update SUFFIX .exe)
target_link_options(Update PRIVATE -mwindows -static -static-libgcc -static-libstdc++)
