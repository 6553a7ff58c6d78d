# The download: Velkari-<version>-win32.zip (or -win64.zip) beside the exe, made by every
# build. Reproducible: the exe carries no time stamp (linker flags in windows.cmake) and the
# zip's entries all carry one fixed time, SOURCE_DATE_EPOCH when it is set at configure time
# and otherwise the start of 2000.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(default_epoch $ENV{SOURCE_DATE_EPOCH})
else()
    set(default_epoch 946684800)
endif()
set(VELKARI_PACKAGE_EPOCH ${default_epoch} CACHE STRING "Time of the package's entries")
if(VELKARI_PACKAGE_ARCH STREQUAL win32)
    set(arch_text "32-bit Windows")
else()
    set(arch_text "64-bit Windows")
endif()
set(VELKARI_PACKAGE ${CMAKE_BINARY_DIR}/Velkari-${PROJECT_VERSION}-${VELKARI_PACKAGE_ARCH}.zip)
set(package_inputs ${PROJECT_SOURCE_DIR}/packaging/README.txt
    ${PROJECT_SOURCE_DIR}/packaging/LICENSE.txt)
add_custom_command(OUTPUT ${VELKARI_PACKAGE}
    COMMAND ${PROJECT_SOURCE_DIR}/tools/lib/make-package.sh ${VELKARI_PACKAGE}
        $<TARGET_FILE:Velkari> ${package_inputs} ${PROJECT_VERSION} ${arch_text}
        ${VELKARI_PACKAGE_EPOCH}
    DEPENDS Velkari ${package_inputs} ${PROJECT_SOURCE_DIR}/tools/lib/make-package.sh
    COMMENT "Packaging ${VELKARI_PACKAGE}"
    VERBATIM)
add_custom_target(velkari_package ALL DEPENDS ${VELKARI_PACKAGE})
