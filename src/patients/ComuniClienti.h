#pragma once
// What the two frames of the client card share: the memo's typing limit, the
// look-ups that decode a typed code into a name, and the card's layout setting.
// Every typed code reaches the SQL as a parameter.
#include <QString>

class QPlainTextEdit;

namespace curavel {

class TTabXForm;

// A memo that takes at most `massimo` characters when typed into.
void LimitaMemo(QPlainTextEdit *memo, int massimo);

// The light card (surname and first name, holder, linked person): TipoSchedaClienti "1".
bool SchedaLeggera(TTabXForm *t);

// On the main archive's default transaction; false when nothing matches (an
// empty code included). A typed apostrophe is looked up as the stored "´".
bool DecodificaPersona(TTabXForm *t, const QString &codice, QString &ragSoc);
bool DecodificaAsl(TTabXForm *t, const QString &codice, QString &descrizione, QString &codiceIstat);
bool DecodificaCliente(TTabXForm *t, const QString &codice, QString &ragSoc);

} // namespace curavel
