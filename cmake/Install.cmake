# What `cmake --install` puts under the install prefix, in three components: "plugins" (the
# bundles, where Linux hosts look for them), "tools" (quorva-render and quorva-snapshot with their
# manual pages) and "docs". scripts/package.sh builds the Debian package and the tarball from them.
# The folders are named here rather than through GNUInstallDirs: hosts look in lib/vst3 and
# lib/lv2, never in an architecture's own library folder.

set(QUORVA_PACKAGE_NAME "quorva-seq")
set(QUORVA_DOC_FOLDER "share/doc/${QUORVA_PACKAGE_NAME}")

install(DIRECTORY "${QUORVA_BUNDLE}" DESTINATION lib/vst3 COMPONENT plugins
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(DIRECTORY "${QUORVA_LV2_BUNDLE}" DESTINATION lib/lv2 COMPONENT plugins
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

set(QUORVA_INSTALLED_TOOLS quorva-snapshot)
if(QUORVA_BUILD_HOSTING)
    list(APPEND QUORVA_INSTALLED_TOOLS quorva-render)
endif()

foreach(tool IN LISTS QUORVA_INSTALLED_TOOLS)
    install(TARGETS ${tool} RUNTIME DESTINATION bin COMPONENT tools)
    configure_file(packaging/man/${tool}.1.in man/${tool}.1 @ONLY)
    install(FILES "${CMAKE_CURRENT_BINARY_DIR}/man/${tool}.1" DESTINATION share/man/man1 COMPONENT tools)
endforeach()

install(FILES README.md LICENSE DESTINATION "${QUORVA_DOC_FOLDER}" COMPONENT docs)
install(DIRECTORY docs/ DESTINATION "${QUORVA_DOC_FOLDER}/docs" COMPONENT docs)

# What scripts/package.sh needs to know about this build, written where it reads it.
string(REGEX REPLACE "^[a-zA-Z]+://(www\\.)?([^/:]+).*$" "\\2" QUORVA_VENDOR_DOMAIN "${QUORVA_VENDOR_URL}")
set(QUORVA_PACKAGE_MAINTAINER "MARROWTON <packages@${QUORVA_VENDOR_DOMAIN}>" CACHE STRING
    "Maintainer named in the Debian package (a name and an email address)")
configure_file(packaging/package-info.sh.in package-info.sh @ONLY)
