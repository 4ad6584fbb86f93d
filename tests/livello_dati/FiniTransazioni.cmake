# cmake -DCOMPILATORE=<c++> -DARGOMENTI=<file> -DCARTELLA=<dir> -P FiniTransazioni.cmake
# ARGOMENTI holds the compile arguments of a target that sees the context
# (the foundation's data layer), one a line. A transaction handed out as
# IBTransaction * binds, reads and writes under a guard; ending or restarting
# it, or making one that is not an owner's, must not compile, and must fail
# on it. The owner's own end, and the handle's uses, must compile, so that
# no failure comes from the arguments themselves.
cmake_minimum_required(VERSION 3.25)
file(STRINGS "${ARGOMENTI}" _argomenti)
list(FILTER _argomenti EXCLUDE REGEX "^$")
file(MAKE_DIRECTORY "${CARTELLA}")
set(_errori "")

# caso(<name> <what the compiler must say, empty: it compiles> <planted text>)
function(caso nome atteso testo)
  set(_file "${CARTELLA}/${nome}.cpp")
  file(WRITE "${_file}" "#include \"foundation/TabXForm.h\"\n#include \"platform/IBDatabase.h\"\n"
                        "using namespace curavel;\n${testo}\n")
  execute_process(COMMAND ${COMPILATORE} ${_argomenti} -fsyntax-only "${_file}"
                  RESULT_VARIABLE _esito OUTPUT_VARIABLE _uscita ERROR_VARIABLE _uscita)
  if(atteso STREQUAL "")
    if(NOT _esito EQUAL 0)
      string(APPEND _errori "${nome}: non si compila:\n${_uscita}\n")
    endif()
  elseif(_esito EQUAL 0)
    string(APPEND _errori "${nome}: si compila, ma chi riceve una transazione non deve poterla chiudere\n")
  elseif(NOT _uscita MATCHES "${atteso}")
    string(APPEND _errori "${nome}: rifiutato, ma non per \"${atteso}\":\n${_uscita}\n")
  endif()
  set(_errori "${_errori}" PARENT_SCOPE)
endfunction()

caso(pulito "" [[
void f(TTabXForm *t)
{
    IBTransaction *tr = t->IBTransaction1();
    tr->Assicura();
    IBQuery q(nullptr, t->IBDatabase1(), tr);
    GuardiaScrittura g(tr);
    g.Conferma();
    TransazionePropria propria(nullptr, t->IBDatabase1());
    propria.StartTransaction();
    propria.CommitRetaining();
    RiavviaTransazione(&propria);
    propria.Rollback();
}]])
caso(commit_del_contesto "protected" [[void f(TTabXForm *t) { t->IBTransaction1()->Commit(); }]])
caso(rollback_ritenendo "protected" [[void f(IBTransaction *tr) { tr->RollbackRetaining(); }]])
caso(avvio_di_una_ricevuta "protected" [[void f(TTabXForm *t) { t->TransazioneUser()->StartTransaction(); }]])
caso(riavvio_di_una_ricevuta "TransazionePropria" [[void f(TTabXForm *t) { RiavviaTransazione(t->IBTransaction5()); }]])
caso(puntatore_a_membro "protected" [[void f(IBTransaction *tr) { auto fine = &IBTransaction::Commit; (tr->*fine)(); }]])
caso(predefinita_della_connessione "protected" [[void f(TTabXForm *t) { t->IBDatabase1()->DefaultTransaction()->Rollback(); }]])
caso(senza_proprietario "protected" [[void f(IBDatabase *db) { IBTransaction tr(nullptr, db); }]])
caso(proprietario_del_contesto "private" [[void f(TTabXForm *t) { (void)t->propria(t->IBTransaction1()); }]])
# no cast reaches the owner from the handle, however spelled
caso(qobject_cast_al_proprietario "Q_OBJECT|virtual" [[
void f(IBTransaction *tr) { qobject_cast<TransazionePropria *>(tr)->Commit(); }]])
caso(static_pointer_cast_al_proprietario "virtual" [[
#include <memory>
void f(std::shared_ptr<IBTransaction> tr) { std::static_pointer_cast<TransazionePropria>(tr)->Commit(); }]])
caso(static_cast_di_un_modello "virtual" [[
template <typename T>
T *proprietario(IBTransaction *tr) { return static_cast<T *>(tr); }
void f(IBTransaction *tr) { proprietario<TransazionePropria>(tr)->Commit(); }]])
# nor do the engine's objects behind the layer: a COMMIT RETAIN run on them would pass the guards
caso(attacco_del_motore "private" [[
void f(TTabXForm *t) { (void)t->IBDatabase1()->Attachment(); }]])
caso(transazione_del_motore "private" [[void f(IBTransaction *tr) { (void)tr->Handle(); }]])

if(_errori)
  message(FATAL_ERROR "${_errori}")
endif()
