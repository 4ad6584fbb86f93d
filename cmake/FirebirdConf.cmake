# Builds <build>/firebird: the system's firebird.conf with ServerMode = Classic,
# beside plugins.conf and fbintl.conf, as the client reads them from $FIREBIRD,
# and what that configuration points to under its root: the international
# module (intl/, loaded by every attachment) and the message file. Without
# them every attachment writes a load error into the system's Firebird log.
set(CURAVEL_FIREBIRD_DIR ${CMAKE_BINARY_DIR}/firebird)
set(_fbsys /etc/firebird/3.0)
file(MAKE_DIRECTORY ${CURAVEL_FIREBIRD_DIR})
file(READ ${_fbsys}/firebird.conf _conf)
string(APPEND _conf "\n# Curavel: several processes share one archive\nServerMode = Classic\n")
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

# The tests' copy of it. A workstation a test kills leaves its locks behind,
# and the other processes' engines purge them only after DeadlockTimeout
# seconds of waiting: one second there rather than the installation's ten.
set(CURAVEL_FIREBIRD_PROVE_DIR ${CMAKE_BINARY_DIR}/firebird-prove)
file(COPY ${CURAVEL_FIREBIRD_DIR}/ DESTINATION ${CURAVEL_FIREBIRD_PROVE_DIR})
file(WRITE ${CURAVEL_FIREBIRD_PROVE_DIR}/firebird.conf "${_conf}DeadlockTimeout = 1\n")
