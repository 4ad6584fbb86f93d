# Builds <build>/firebird: the system's firebird.conf with ServerMode = Classic,
# beside plugins.conf and fbintl.conf, as the client reads them from $FIREBIRD.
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
