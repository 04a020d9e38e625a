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
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Zorrel <quendal@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE arch
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(arch)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${arch})
endif()
# The Qt libraries and plug-ins (platform, SQL drivers, SVG pictures), the CJK font, Qt's
# Chinese translations, libsodium, libxlsxwriter, libpq and PostgreSQL's client programs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6, libstdc++6, libgcc-s1, libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), \
libqt6sql6 (>= 6.4), libqt6sql6-sqlite, libqt6sql6-psql, libqt6printsupport6 (>= 6.4), \
libqt6svg6, fonts-wqy-zenhei, qt6-translations-l10n, libsodium23, libxlsxwriter4, libpq5, \
postgresql-client")
include(CPack)
