# The Debian package of the suite: `cpack -G DEB` in a build folder makes it
# from that build's install (hydraulics, the server's executable where it is
# built, the man page, the bash completion and the notes) under /usr.
# scripts/check-package.sh builds it and checks it.
set(SUITE_PACKAGE_MAINTAINER "Hydraulics console suite maintainers <maintainers@users.noreply.c-seed-47fa78cb.example>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_NAME hydraulics)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "worked examples of hydraulics and fluid mechanics as console programs")
# The long description in lines of at most 80 columns, as dpkg shows it; the
# count is that of the program list.
list(LENGTH SUITE_PROGRAMS suite_program_count)
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "${suite_program_count} small console programs, each an exact port of one worked example"
  "of hydraulics and fluid mechanics (channel profiles, critical depth,"
  "hydraulic jumps, pipe networks, reservoirs, a turbomachine, viscous and"
  "hydrostatic forces) or of a numerical method of that field, under one"
  "command, hydraulics. Each prints its report digit for digit as the"
  "original did, runs on data of the user's own, sets its key results beside"
  "accurate answers, exports them as CSV and JSON, draws them with gnuplot and"
  "studies how they change with one data item; hydraulics serve puts them on"
  "a page in the browser.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SUITE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The run-time libraries, as dpkg-shlibdeps (Debian: dpkg-dev) finds them in
# the executables: the C library, the units library, and the server's where
# it is built. The units library reads its unit system's XML at run time,
# which no executable links: its package is named here, not left to the
# library's package to bring.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libudunits2-data")
# gnuplot draws the pictures of --plot; without it the rest runs the same.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnuplot-nox | gnuplot")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion")
# The Python module is built for one version of Python, and answers with
# pandas' DataFrames.
if(SUITE_PYTHON)
  math(EXPR python_next "${Python3_VERSION_MINOR} + 1")
  string(APPEND CPACK_DEBIAN_PACKAGE_SUGGESTS ", python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}), "
                "python3 (<< ${Python3_VERSION_MAJOR}.${python_next}), python3-pandas")
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
