# cmake -DCOMPILATORE=<c++> -DARGOMENTI=<file> -DCARTELLA=<dir> [-DCASI=a,b] -P PiantaFinestre.cmake
# ARGOMENTI holds a data-layer target's compile arguments, one a line (its
# definitions, its include folders in the target's order, the standard);
# CASI the cases to run, by default all. A
# file of that target that includes the data layer's headers and then a
# widget, Gui or print header, however spelled, or a header or call of the
# dialogs service, must not compile, and must fail on it; the same file without it must compile, so that no
# failure comes from the arguments themselves.
cmake_minimum_required(VERSION 3.25)
file(STRINGS "${ARGOMENTI}" _argomenti)
list(FILTER _argomenti EXCLUDE REGEX "^$")
file(MAKE_DIRECTORY "${CARTELLA}")
set(_errori "")

# The data layer's headers every case starts with, precompiled once with the
# target's own arguments: each case then parses only what it plants. Where the
# compiler cannot precompile them, it reads the header itself, to the same end.
set(_prefisso "${CARTELLA}/prefisso.h")
file(WRITE "${_prefisso}" "#include \"platform/IBDatabase.h\"\n#include \"platform/Segnalazione.h\"\n")
file(REMOVE "${_prefisso}.gch")
execute_process(COMMAND ${COMPILATORE} ${_argomenti} -x c++-header "${_prefisso}" -o "${_prefisso}.gch"
                RESULT_VARIABLE _esito_prefisso OUTPUT_QUIET ERROR_QUIET)
if(NOT _esito_prefisso EQUAL 0)
  file(REMOVE "${_prefisso}.gch")
endif()

# caso(<name> <what the compiler must say, empty: it compiles> <planted text>)
string(REPLACE "," ";" CASI "${CASI}")
function(caso nome atteso testo)
  if(CASI AND NOT nome IN_LIST CASI)
    return()
  endif()
  set(_file "${CARTELLA}/${nome}.cpp")
  file(WRITE "${_file}" "${testo}\n")
  execute_process(COMMAND ${COMPILATORE} ${_argomenti} -include "${_prefisso}" -fsyntax-only "${_file}"
                  RESULT_VARIABLE _esito OUTPUT_VARIABLE _uscita ERROR_VARIABLE _uscita)
  if(atteso STREQUAL "")
    if(NOT _esito EQUAL 0)
      string(APPEND _errori "${nome}: senza intestazioni di finestre non si compila:\n${_uscita}\n")
    endif()
  elseif(_esito EQUAL 0)
    string(APPEND _errori "${nome}: si compila, ma il livello dei dati non deve vedere le finestre\n")
  elseif(NOT _uscita MATCHES "${atteso}")
    string(APPEND _errori "${nome}: rifiutato, ma non per \"${atteso}\":\n${_uscita}\n")
  endif()
  set(_errori "${_errori}" PARENT_SCOPE)
endfunction()

caso(pulito "" [[void f() { QString s; }]])
caso(dialogo "QDialog(: No such file|' file not found)" [[
#include <QDialog>
void f() { QDialog d; d.exec(); }]])
caso(avanzamento "QProgressDialog(: No such file|' file not found)" [[
#include <QProgressDialog>
void f() { QProgressDialog p; p.exec(); }]])
caso(dialogo_per_modulo "qui non entra QtWidgets" [[
#include <QtWidgets/QDialog>
void f() { QDialog d; d.exec(); }]])
caso(modulo_intero "qui non entra QtWidgets" [[#include <QtWidgets/QtWidgets>]])
caso(scatola_di_messaggio "qui non entra QtWidgets" [[#include <QtWidgets/qmessagebox.h>]])
caso(colore "qui non entra QtGui" [[
#include <QtGui/QColor>
QColor c;]])
caso(stampante "qui non entra QtPrintSupport" [[#include <QtPrintSupport/QPrinter>]])
# the dialogs service takes no widget, so only its headers keep it out: its
# boxes by their header, and a call whose declaration no data header brings
caso(servizio_dialoghi "Il servizio dei dialoghi appartiene alle finestre" [[
#include "platform/Dialoghi.h"
void f() { curavel::MessageDlg(QStringLiteral("x"), curavel::TipoMsg::Error, curavel::mbOK); }]])
caso(servizio_dialoghi_finestre "Il servizio dei dialoghi appartiene alle finestre" [[#include "platform/DialoghiFinestre.h"]])
caso(messaggio_senza_intestazione "MessageDlg" [[
void f() { curavel::MessageDlg(QStringLiteral("x"), 0, 4u); }]])
# an opener of a window declares it in a header the data layer reads, but cannot be used there;
# one that hands down a write can
caso(apritore_di_finestra "Un apritore di finestre appartiene alle finestre" [[
#include "foundation/FinestreRegistri.h"
bool f(curavel::TDataModuleCuravelF **dm) { return curavel::RegistroProfessionisti()(nullptr, dm, QStringLiteral("P1")); }]])
caso(apritore_di_scrittura "" [[
#include "foundation/FinestreAgenda.h"
bool f(curavel::IBTransaction *tr, const curavel::NuovoRichiamo &r) { return curavel::ScritturaRichiamo()(tr, r); }]])
caso(esito_mostrato "MostraEsito" [[
#include "platform/Esito.h"
bool f() { return curavel::MostraEsito(curavel::Esito::Errore(QStringLiteral("x"))); }]])

# the precompiled header is hundreds of megabytes
file(REMOVE "${_prefisso}.gch")
if(_errori)
  message(FATAL_ERROR "${_errori}")
endif()
