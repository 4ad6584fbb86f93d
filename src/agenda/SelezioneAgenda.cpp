// The agenda window's selection dialogs, installed in its hook.
#include <QLineEdit>

#include "agenda/AgendaForm.h"
#include "agenda/DialoghiAgenda.h"
#include "agenda/DialoghiSchede.h"
#include "foundation/EditData.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"

namespace curavel {

namespace {

// An invalid time shows as an empty field, and ora() turns text that is no time back into an
// invalid QTime, so "no time set" survives a trip through the dialog.
QString testoOra(const QTime &t) { return t.isValid() ? t.toString(QStringLiteral("hh:mm")) : QString(); }

QTime ora(const QLineEdit *e)
{
    const auto t = FormatiLibreria().StrToTime(e->text().trimmed());
    return t ? *t : QTime();
}

// Each case fills its dialog from v, runs it, and copies the fields back after mrOk. Any other
// result returns false before v is touched, so the caller keeps its earlier choices on cancel.
bool mostra(DialogoAgenda quale, TDataModuleCuravelF **dm, ValoriSelezione &v)
{
    switch (quale) {
    case DialogoAgenda::Data: {
        TSelData1Form f;
        f.EditGiorno->setDate(v.dataInizio);
        if (ExecModal(&f) != mrOk)
            return false;
        v.dataInizio = f.EditGiorno->date();
        return true;
    }
    case DialogoAgenda::RangeDate: {
        TSelData2Form f;
        f.EditGiornoInizio->setDate(v.dataInizio);
        f.EditGiornoFine->setDate(v.dataFine);
        if (ExecModal(&f) != mrOk)
            return false;
        v.dataInizio = f.EditGiornoInizio->date();
        v.dataFine = f.EditGiornoFine->date();
        return true;
    }
    case DialogoAgenda::SelProf: {
        // The list of professionals goes in through the constructor and is read back from the
        // form's own member, while the dates travel through the edit fields.
        TSelProfForm f(nullptr, dm, v.professionisti);
        f.EditGiornoInizio->setDate(v.dataInizio);
        f.EditGiornoFine->setDate(v.dataFine);
        if (ExecModal(&f) != mrOk)
            return false;
        v.dataInizio = f.EditGiornoInizio->date();
        v.dataFine = f.EditGiornoFine->date();
        v.professionisti = f.Professionisti;
        return true;
    }
    case DialogoAgenda::TuttiApp: {
        TSelTuttiAppForm f;
        f.EditGiornoInizio->setDate(v.dataInizio);
        f.EditGiornoFine->setDate(v.dataFine);
        f.EditOraInizio->setText(testoOra(v.oraInizio));
        f.EditOraFine->setText(testoOra(v.oraFine));
        if (ExecModal(&f) != mrOk)
            return false;
        v.dataInizio = f.EditGiornoInizio->date();
        v.dataFine = f.EditGiornoFine->date();
        v.oraInizio = ora(f.EditOraInizio);
        v.oraFine = ora(f.EditOraFine);
        return true;
    }
    case DialogoAgenda::TuttiAppProf: {
        // No dates are set or read in this case, so v.dataInizio and v.dataFine keep their values.
        TSelTuttiAppProfForm f(nullptr, dm, v.professionisti, v.giorni, v.prestazioni, v.colori);
        f.EditOraInizio->setText(testoOra(v.oraInizio));
        f.EditOraFine->setText(testoOra(v.oraFine));
        f.RadioTipoApp->SetItemIndex(v.filtro);
        if (ExecModal(&f) != mrOk)
            return false;
        v.oraInizio = ora(f.EditOraInizio);
        v.oraFine = ora(f.EditOraFine);
        v.filtro = f.RadioTipoApp->ItemIndex();
        v.giorni = f.Giorni;
        v.prestazioni = f.Prestazioni;
        v.colori = f.Colori;
        return true;
    }
    }
    // Reached when quale matches none of the cases; the caller sees it as a cancelled dialog.
    return false;
}

} // namespace

// The hook is assigned, so a repeated call just sets the same function again.
void InstallaDialoghiSelezioneAgenda() { TAgendaForm::DialoghiSelezione() = mostra; }

} // namespace curavel
