# The embedded Python interpreter and the DmxApi extension module.
# SWIG generates the module's argument-conversion glue (compiled into the services
# library) and the DmxApi.py shadow module (copied into Macros/Python).
find_package(Python3 3.11 REQUIRED COMPONENTS Development)
find_package(SWIG 4.0 REQUIRED)

set(DMXAPI_INTERFACE ${CMAKE_SOURCE_DIR}/engine/scripting/DmxApi.i)
set(DMXAPI_OUT_DIR ${CMAKE_BINARY_DIR}/generated/scripting)
set(DMXAPI_GLUE ${DMXAPI_OUT_DIR}/DmxApi_wrap.cxx)
set(DMXAPI_SHADOW ${DMXAPI_OUT_DIR}/DmxApi.py)

add_custom_command(
    OUTPUT ${DMXAPI_GLUE} ${DMXAPI_SHADOW}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DMXAPI_OUT_DIR}
    COMMAND ${SWIG_EXECUTABLE} -c++ -python -I${CMAKE_SOURCE_DIR}
            -o ${DMXAPI_GLUE} -outdir ${DMXAPI_OUT_DIR} ${DMXAPI_INTERFACE}
    DEPENDS ${DMXAPI_INTERFACE} ${CMAKE_SOURCE_DIR}/engine/scripting/DmxApi.h
    COMMENT "Generating the DmxApi module glue with SWIG")

target_sources(LumetraServices PRIVATE ${DMXAPI_GLUE})
# The glue is generated code: its own warnings are not ours to fix.
set_source_files_properties(${DMXAPI_GLUE} PROPERTIES COMPILE_OPTIONS "-w")
target_link_libraries(LumetraServices PUBLIC Python3::Python)

set(DMXAPI_PROGRAM_COPY ${LUMETRA_PROGRAM_DIR}/Macros/Python/DmxApi.py)
add_custom_command(
    OUTPUT ${DMXAPI_PROGRAM_COPY}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LUMETRA_PROGRAM_DIR}/Macros/Python
    COMMAND ${CMAKE_COMMAND} -E copy ${DMXAPI_SHADOW} ${DMXAPI_PROGRAM_COPY}
    DEPENDS ${DMXAPI_SHADOW}
    COMMENT "Copying DmxApi.py into the program's Macros/Python")
add_custom_target(DmxApiShadowModule ALL DEPENDS ${DMXAPI_PROGRAM_COPY})
add_dependencies(LumetraResources DmxApiShadowModule)
