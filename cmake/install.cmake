# Install rules, desktop integration, man pages and the Debian packages of the game and the server.
include(GNUInstallDirs)

set(KNIFECASE_APP_ID io.knifecase.knifecase)
set(KNIFECASE_DIST ${CMAKE_SOURCE_DIR}/dist)
set(KNIFECASE_ICON_SIZES 16 24 32 48 64 128 256 512)

# ---- The game ------------------------------------------------------------------------------------

# Debian keeps games in /usr/games; an install of one's own (`cmake --install`) puts it in bin/. Either
# way the data is at ../share/knifecase from the program.
install(TARGETS knifecase RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game-program)
install(TARGETS knifecase RUNTIME DESTINATION games COMPONENT game EXCLUDE_FROM_ALL)
install(DIRECTORY ${KNIFECASE_ASSETS_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/knifecase COMPONENT game
    PATTERN .stamp EXCLUDE)
install(FILES ${KNIFECASE_DIST}/${KNIFECASE_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
configure_file(${KNIFECASE_DIST}/${KNIFECASE_APP_ID}.metainfo.xml.in
    ${CMAKE_BINARY_DIR}/dist/${KNIFECASE_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/dist/${KNIFECASE_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)
foreach(size IN LISTS KNIFECASE_ICON_SIZES)
    install(FILES ${KNIFECASE_ASSETS_DIR}/Icons/${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
        RENAME ${KNIFECASE_APP_ID}.png COMPONENT game)
endforeach()

# ---- The server ----------------------------------------------------------------------------------

if(TARGET knifecase-server)
    install(TARGETS knifecase-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
    install(FILES ${KNIFECASE_DIST}/knifecase-server.conf
        DESTINATION ${CMAKE_INSTALL_DATADIR}/knifecase-server RENAME server.conf COMPONENT server)
    # The package's conffile: dpkg keeps an operator's edits over upgrades and deletes it on purge.
    install(FILES ${KNIFECASE_DIST}/knifecase-server.conf
        DESTINATION /etc/knifecase RENAME server.conf COMPONENT server EXCLUDE_FROM_ALL)
    install(FILES ${CMAKE_SOURCE_DIR}/deploy/server.conf.example
        DESTINATION ${CMAKE_INSTALL_DOCDIR}-server COMPONENT server)
    # The unit starts the program where this install put it, whatever the prefix.
    install(CODE "
        file(READ [[${CMAKE_SOURCE_DIR}/deploy/knifecase-server.service]] unit)
        if(NOT unit MATCHES \"ExecStart=[^ \\n]*knifecase-server\")
            message(FATAL_ERROR \"knifecase-server.service has no ExecStart line naming knifecase-server\")
        endif()
        string(REGEX REPLACE \"ExecStart=[^ \\n]*knifecase-server\"
            \"ExecStart=\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/knifecase-server\" placed \"\${unit}\")
        file(WRITE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/systemd/system/knifecase-server.service\" \"\${placed}\")
        message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/systemd/system/knifecase-server.service\")
        " COMPONENT server)
endif()

# ---- Copyright and changelog of both packages ------------------------------------------------------

# Builds of one commit are the same bytes: the man pages' dates, the changelog's gzip header and the
# packages' file times all come from the last commit (else the changelog's date).
execute_process(COMMAND git -C ${CMAKE_SOURCE_DIR} log -1 --format=%ct
    OUTPUT_VARIABLE KNIFECASE_SOURCE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT KNIFECASE_SOURCE_DATE)
    execute_process(COMMAND dpkg-parsechangelog -l ${KNIFECASE_DIST}/debian/changelog -STimestamp
        OUTPUT_VARIABLE KNIFECASE_SOURCE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
set(KNIFECASE_DATED ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${KNIFECASE_SOURCE_DATE})

find_program(GZIP gzip)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/dist/changelog.gz
    COMMAND ${GZIP} -9nc ${KNIFECASE_DIST}/debian/changelog > ${CMAKE_BINARY_DIR}/dist/changelog.gz
    DEPENDS ${KNIFECASE_DIST}/debian/changelog)
add_custom_target(knifecase-changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/dist/changelog.gz)
foreach(component IN ITEMS game server)
    set(docs ${CMAKE_INSTALL_DOCDIR})
    if(component STREQUAL server)
        set(docs ${CMAKE_INSTALL_DOCDIR}-server)
    endif()
    install(FILES ${KNIFECASE_DIST}/debian/copyright ${CMAKE_BINARY_DIR}/dist/changelog.gz
        DESTINATION ${docs} COMPONENT ${component})
endforeach()

# ---- Man pages, from each program's --help and the sections of dist/man/ -----------------------------

find_program(HELP2MAN help2man)
function(knifecase_man_page program section summary component)
    if(NOT TARGET ${program})
        return()
    endif()
    set(page ${CMAKE_BINARY_DIR}/man/${program}.${section})
    set(sections ${KNIFECASE_DIST}/man/${program}.h2m)
    add_custom_command(OUTPUT ${page}.gz
        COMMAND ${KNIFECASE_DATED} ${HELP2MAN} --no-info --no-discard-stderr --section=${section}
            --version-string=${PROJECT_VERSION} --name=${summary} --include=${sections} --output=${page}
            $<TARGET_FILE:${program}>
        COMMAND ${GZIP} -9nf ${page}
        DEPENDS ${program} ${sections}
        COMMENT "Writing the man page of ${program}")
    add_custom_target(${program}-man ALL DEPENDS ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
endfunction()
if(HELP2MAN AND GZIP)
    knifecase_man_page(knifecase 6 "open cases, collect knives" game)
    knifecase_man_page(knifecase-server 8 "the knifecase backend server" server)
else()
    message(STATUS "help2man not found: no man pages (scripts/common.sh installs it)")
endif()

# ---- Debian packages: `cpack -G DEB` in the build folder ------------------------------------------

set(CPACK_PACKAGE_NAME knifecase)
set(CPACK_PACKAGE_VENDOR "The knifecase developers")
set(CPACK_PACKAGE_CONTACT "The knifecase developers <dev@knifecase.io>")
set(CPACK_PACKAGE_HOMEPAGE_URL https://knifecase.io/)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL game server)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Each package depends on what its programs link, as dpkg-shlibdeps reads it from them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# File times in the archives are the source's date, so that two builds of one commit match.
set(KNIFECASE_CPACK_DATE ${CMAKE_BINARY_DIR}/dist/cpack-date.cmake)
file(WRITE ${KNIFECASE_CPACK_DATE} "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND git -C [[${CMAKE_SOURCE_DIR}]] log -1 --format=%ct
        OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT date)
        set(date ${KNIFECASE_SOURCE_DATE})
    endif()
    set(ENV{SOURCE_DATE_EPOCH} \${date})
endif()
")
set(CPACK_PROJECT_CONFIG_FILE ${KNIFECASE_CPACK_DATE})

set(CPACK_DEBIAN_GAME_PACKAGE_NAME knifecase)
# Description lines stay within 80 columns, as Debian's tools show them.
set(CPACK_COMPONENT_GAME_DESCRIPTION "case-opening game\n\
Coins buy cases; opening a case rolls a strip of knives that slows down\n\
under a marker, and the knife under it is yours to keep or sell. A shop,\n\
trade-up contracts, a roulette, a fortune wheel, ranks and eleven languages;\n\
it plays on its own embedded backend or against a knifecase-server.")
# The fonts are looked up at run time, so no library dependency names them.
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "fonts-noto-core, fonts-noto-cjk, xdg-utils")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME knifecase-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_COMPONENT_SERVER_DESCRIPTION "backend server of the knifecase game\n\
Keeps one save record per account and serves the operators' values (day,\n\
daily task, promo codes, version, promotion) on SQLite or PostgreSQL. It runs\n\
as the knifecase system user under systemd, which the package enables on its\n\
first install only.\n\
.\n\
Removing the package keeps the config in /etc/knifecase and the save records\n\
in /var/lib/knifecase. Purging it deletes both, with every player's saved\n\
progress, and the knifecase user.")
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser, init-system-helpers (>= 1.52)")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${KNIFECASE_DIST}/debian/server/postinst ${KNIFECASE_DIST}/debian/server/prerm
    ${KNIFECASE_DIST}/debian/server/postrm ${KNIFECASE_DIST}/debian/server/conffiles)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
