# Builds <build>/firebird: the system's firebird.conf with ServerMode = Classic,
# beside plugins.conf and fbintl.conf, as the client reads them from $FIREBIRD,
# and what that configuration points to under its root: the international
# module (intl/, loaded by every attachment) and the message file. Without
# them every attachment writes a load error into the system's Firebird log.
set(CURAVEL_FIREBIRD_DIR ${CMAKE_BINARY_DIR}/firebird)
set(_fbsys /etc/firebird/3.0)
file(MAKE_DIRECTORY ${CURAVEL_FIREBIRD_DIR})
file(READ ${_fbsys}/firebird.conf _conf)
# A workstation that dies keeps its locks until another process, waiting for
# one of them, finds it dead: that happens after DeadlockTimeout seconds of
# waiting, which is then how long the others stand still (the default is 10).
string(APPEND _conf "\n# Curavel: several processes share one archive\nServerMode = Classic\nDeadlockTimeout = 2\n")
file(WRITE ${CURAVEL_FIREBIRD_DIR}/firebird.conf "${_conf}")
foreach(_f plugins.conf fbintl.conf)
  if(EXISTS ${_fbsys}/${_f})
    file(COPY ${_fbsys}/${_f} DESTINATION ${CURAVEL_FIREBIRD_DIR})
  endif()
endforeach()

find_file(CURAVEL_FBINTL libfbintl.so
  PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/firebird/3.0/intl /usr/lib/firebird/3.0/intl
  NO_DEFAULT_PATH REQUIRED)
get_filename_component(_fbroot ${CURAVEL_FBINTL} DIRECTORY)
get_filename_component(_fbroot ${_fbroot} DIRECTORY)
file(COPY ${_fbroot}/intl/libfbintl.so DESTINATION ${CURAVEL_FIREBIRD_DIR}/intl)
file(COPY ${_fbsys}/fbintl.conf DESTINATION ${CURAVEL_FIREBIRD_DIR}/intl)
if(EXISTS ${_fbroot}/firebird.msg)
  file(COPY ${_fbroot}/firebird.msg DESTINATION ${CURAVEL_FIREBIRD_DIR})
endif()

# The tests use the installation's configuration as it is: a timing of the
# engine that differs there would hide what a workstation meets.
set(CURAVEL_FIREBIRD_PROVE_DIR ${CURAVEL_FIREBIRD_DIR})
