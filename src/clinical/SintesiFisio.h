#pragma once
// The physiotherapy synthesis of a plan's lines page: all physiotherapy lines
// of one agenda professional on one day become one line under a group name,
// for the current line's day or, modelled on a line alone on its day, for
// every day of a date range. The saved rows are read and written by the
// plans' operations (OperazioniTerapie.h), in one transaction, and the page
// is reloaded numbered 1 to n.
#include <QDate>

#include "foundation/Apritore.h"

class QMenu;
class QWidget;

namespace curavel {

class TTerapieForm;

// The date-range question ("Seleziona range date"), both dates in and out; the
// agenda area holds the dialog and installs it.
using ApriSelezioneRangeDate = Apritore<bool(QWidget *owner, QDate &inizio, QDate &fine)>;
ApriSelezioneRangeDate &SelezioneRangeDate();

// The syntheses: true when lines were condensed. Messages of their own.
bool SintesiFisioTerapia(TTerapieForm *form);
bool SintesiFisioTerapieRange(TTerapieForm *form);

// The two commands of the lines grid's popup: the read-only refusal, the
// pending save, the lock released for the write and taken again.
void Sintesifisioterapia1Click(TTerapieForm *form);
void Sintesifisioterapiedalal1Click(TTerapieForm *form);

// The lines grid's popup with the two commands ("PopupSintesi"), shown at the
// cursor without waiting.
QMenu *PopupSintesiFisioterapia(QWidget *owner, TTerapieForm *form);

} // namespace curavel
