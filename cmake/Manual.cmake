# The operator's manual "Documentation/lumetra.pdf" in the program's folder,
# typeset from docs/manual/lumetra.rst (with the window pictures of docs/) by
# rst2pdf, packaged for Debian as rst2pdf.
find_program(LUMETRA_RST2PDF_PROGRAM rst2pdf)
if(NOT LUMETRA_RST2PDF_PROGRAM)
    message(FATAL_ERROR "rst2pdf, which typesets the manual, is missing: "
        "install it (./build.sh does, or: apt-get install --no-install-recommends rst2pdf) and configure again.")
endif()
set(LUMETRA_MANUAL_DIR ${CMAKE_SOURCE_DIR}/docs/manual)
set(LUMETRA_MANUAL_SOURCE ${LUMETRA_MANUAL_DIR}/lumetra.rst)
set(LUMETRA_MANUAL_STYLE ${LUMETRA_MANUAL_DIR}/lumetra.yaml)
set(LUMETRA_MANUAL_OUTPUT ${LUMETRA_PROGRAM_DIR}/Documentation/lumetra.pdf)
file(GLOB LUMETRA_MANUAL_PICTURES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.png)

# rst2pdf leaves a missing picture out with only a log line: refuse it here instead.
file(STRINGS ${LUMETRA_MANUAL_SOURCE} manual_images REGEX "^\\.\\. image::")
foreach(line ${manual_images})
    string(REGEX REPLACE "^\\.\\. image::[ ]*" "" picture "${line}")
    if(NOT EXISTS ${LUMETRA_MANUAL_DIR}/${picture})
        message(FATAL_ERROR "The manual shows ${picture}, which is not in docs/.")
    endif()
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${LUMETRA_MANUAL_SOURCE})

# Written under a temporary name first, so a failed build never leaves half a manual;
# run in the source's folder, where its picture paths start.
add_custom_command(OUTPUT ${LUMETRA_MANUAL_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LUMETRA_PROGRAM_DIR}/Documentation
    COMMAND ${LUMETRA_RST2PDF_PROGRAM} --stylesheets=${LUMETRA_MANUAL_STYLE}
        ${LUMETRA_MANUAL_SOURCE} -o ${LUMETRA_MANUAL_OUTPUT}.new
    COMMAND ${CMAKE_COMMAND} -E rename ${LUMETRA_MANUAL_OUTPUT}.new ${LUMETRA_MANUAL_OUTPUT}
    DEPENDS ${LUMETRA_MANUAL_SOURCE} ${LUMETRA_MANUAL_STYLE} ${LUMETRA_MANUAL_PICTURES}
    WORKING_DIRECTORY ${LUMETRA_MANUAL_DIR}
    COMMENT "Typesetting the manual Documentation/lumetra.pdf"
    VERBATIM)
add_custom_target(LumetraManual DEPENDS ${LUMETRA_MANUAL_OUTPUT})
add_dependencies(LumetraResources LumetraManual)
