# Installing and packaging. The client, the tool and the folder "dll" of plug-ins lie
# together in lib/quendal (the client finds its plug-ins beside its own file, links
# resolved); the launchers on the PATH are links to them; the desktop entries and icons
# go where the desktop looks.

# Installing takes what is built and never starts a build of its own.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS Quendal Server RUNTIME DESTINATION ${QUENDAL_INSTALL_DIR})

# The launchers: relative links, made here and installed as links.
set(launchers ${CMAKE_BINARY_DIR}/launchers)
file(MAKE_DIRECTORY ${launchers})
file(CREATE_LINK ../${QUENDAL_INSTALL_DIR}/Quendal ${launchers}/quendal SYMBOLIC)
file(CREATE_LINK ../${QUENDAL_INSTALL_DIR}/Server ${launchers}/quendal-server SYMBOLIC)
install(FILES ${launchers}/quendal ${launchers}/quendal-server DESTINATION bin)

install(FILES packaging/quendal.desktop packaging/quendal-server.desktop
        DESTINATION share/applications)
install(FILES shell/pictures/Quendal.svg DESTINATION share/icons/hicolor/scalable/apps
        RENAME quendal.svg)
install(FILES dbtool/server/pictures/Server.svg DESTINATION share/icons/hicolor/scalable/apps
        RENAME quendal-server.svg)

# The documents Debian asks of a package: copyright, changelog and the manual pages,
# compressed without a time stamp.
set(QUENDAL_MAINTAINER "Zorrel <quendal@zorrel.example>" CACHE STRING
    "The package's maintainer, \"Name <address>\"")
set(docs ${CMAKE_BINARY_DIR}/packaging)
configure_file(packaging/copyright ${docs}/copyright @ONLY)
configure_file(packaging/changelog ${docs}/changelog @ONLY)
set(VERSION ${PROJECT_VERSION})
configure_file(packaging/quendal.1 ${docs}/quendal.1 @ONLY)
configure_file(packaging/quendal-server.1 ${docs}/quendal-server.1 @ONLY)
set(compressed)
foreach(doc changelog quendal.1 quendal-server.1)
    add_custom_command(OUTPUT ${docs}/${doc}.gz
                       COMMAND gzip -9nkf ${docs}/${doc}
                       DEPENDS ${docs}/${doc} VERBATIM)
    list(APPEND compressed ${docs}/${doc}.gz)
endforeach()
add_custom_target(quendal_docs ALL DEPENDS ${compressed})
install(FILES ${docs}/copyright ${docs}/changelog.gz DESTINATION share/doc/quendal)
install(FILES ${docs}/quendal.1.gz ${docs}/quendal-server.1.gz DESTINATION share/man/man1)
# What lintian reports that holds no fault, each with its reason.
install(FILES packaging/lintian-overrides DESTINATION share/lintian/overrides RENAME quendal)

# What the package ships, and nothing else: `cmake --build BUILD --target shipped`
# builds it without the tests and benchmarks (scripts/quendal package).
get_property(plugins GLOBAL PROPERTY QUENDAL_PLUGINS)
add_custom_target(shipped DEPENDS Quendal Server ${plugins} quendal_docs)

# The Debian package (scripts/quendal package). The users' settings and databases live in
# their home folders, so removing the package leaves them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quendal)
set(CPACK_PACKAGE_VENDOR Zorrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "珠宝生产加工管理系统：客户端 Quendal 与数据库工具 Server")
set(CPACK_PACKAGE_DESCRIPTION
    "材料入库、加工、员工领料与退料，日月合计、应发工资与计划损耗。多台工作站共用一个 PostgreSQL 数据库，或单机使用嵌入式数据库。")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QUENDAL_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE arch
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(arch)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${arch})
endif()
# The libraries the programs and plug-ins link, as dpkg-shlibdeps finds them; then what
# is loaded at run time: Qt's platform, SQL and SVG plug-ins, the CJK font, Qt's Chinese
# translations and PostgreSQL's client programs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, libqt6sql6-psql, libqt6svg6, fonts-wqy-zenhei, qt6-translations-l10n, \
postgresql-client")
include(CPack)
