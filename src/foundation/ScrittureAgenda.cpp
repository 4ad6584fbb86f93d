/*
 * Gives the rest of the program one place to reach the agenda's write operations, whether or not
 * an agenda has been installed. Callers go through ScrittureAppuntamenti, which hands out the
 * installed object or a stand-by that refuses each operation.
 */
#include "foundation/ScrittureAgenda.h"

#include "platform/IBDatabase.h"

namespace curavel {

namespace {

class AgendaAssente final : public ScrittureAgenda {
    static Esito rifiuta()
    {
        // A failed outcome that carries its message as information, so the caller handles it like
        // any other refusal.
        return {false, Segnalazione{QStringLiteral("Agenda non disponibile"), Segnalazione::Genere::Informazione}};
    }

public:
    Esito SegnaFatturato(TDataModuleCuravelF *, const RigaAgenda &, const QString &) override { return rifiuta(); }
    Esito Prenota(TDataModuleCuravelF *, const RigaAgenda &, const ValoriAppuntamento &, const QString &) override
    {
        return rifiuta();
    }
    Esito Libera(TDataModuleCuravelF *, const RigaAgenda &, bool) override { return rifiuta(); }
    Esito ScriviNota(TDataModuleCuravelF *, const RigaAgenda &, const QString &, const QVariant &,
                     const QString &) override
    {
        return rifiuta();
    }
    Esito Segna(TDataModuleCuravelF *, const RigaAgenda &, const QString &, const QVariant &, const QString &) override
    {
        return rifiuta();
    }
    // the caller's transaction is rolled back and the caller tells the user
    qint64 AggiornaInTransazione(IBTransaction *, const ChiaveAppuntamento &, const ValoriAppuntamento &) override
    {
        // The result is a number with no room for a message, so the refusal is thrown.
        throw IBError(QStringLiteral("Agenda non disponibile"), 0, {});
    }
    qint64 LiberaInTransazione(IBTransaction *, const ChiaveAppuntamento &, const QString &) override
    {
        throw IBError(QStringLiteral("Agenda non disponibile"), 0, {});
    }
};

std::unique_ptr<ScrittureAgenda> &installate()
{
    static std::unique_ptr<ScrittureAgenda> s;
    return s;
}

} // namespace

// The previous object is destroyed here, so references obtained earlier must not be used
// afterwards. A null pointer brings back the refusing one.
void InstallaScrittureAgenda(std::unique_ptr<ScrittureAgenda> s) { installate() = std::move(s); }

ScrittureAgenda &ScrittureAppuntamenti()
{
    static AgendaAssente assente;
    // Checked at each call, so an installation made later takes effect from the next call.
    return installate() ? *installate() : assente;
}

} // namespace curavel
