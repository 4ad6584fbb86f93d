// "Aggiungi &Timbro" on the rows page: a stamp preset (up to three doctors
// sharing up to seven services) written into the document's rows, with the
// doctors' stamps and, when the document is split among professionals, its
// internal documents made again.
#include <QPushButton>
#include <QTableView>
#include <algorithm>
#include <array>
#include <functional>
#include <optional>

#include "document_data/DataModuleDocumenti.h"
#include "document_data/RipartizioneFatt.h"
#include "documents/FattureForm.h"
#include "documents/FrameFattureTestoEdit.h"
#include "documents/OperazioniTesto.h"
#include "documents/OperazioniTimbri.h"
#include "documents/TabellaTesto.h"
#include "documents/TimbMulForm.h"
#include "foundation/BloccoRiga.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/TabXForm.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

using T = TTableTesto;
constexpr int Medici = MediciTimbro, Servizi = RigheTimbro;
const Importo Cento = Importo::DaInteri(100);

// One preset as read from TIMBMUL (NULL numbers read as 0).
struct Preset {
    std::array<QString, Medici + 1> medico;
    std::array<bool, Medici + 1> timbro{};
    std::array<QString, Servizi + 1> prestazione;
    std::array<Importo, Servizi + 1> quantita, prezzo, iva;
    std::array<std::array<Importo, Medici + 1>, Servizi + 1> quota{};

    bool presente(int n) const { return !prestazione[size_t(n)].isEmpty(); }
    // The doctor of service n with the whole share and a stamp wanted (row
    // n read whether or not it holds a service).
    QString timbrato(int n) const
    {
        if (n > Servizi)
            return {};
        for (int m = 1; m <= Medici; ++m)
            if (quota[size_t(n)][size_t(m)] == Cento && timbro[size_t(m)])
                return medico[size_t(m)];
        return {};
    }
};

// NULL numbers of the preset taken as 0.
Preset presetDa(const ValoriTimbro &v)
{
    Preset p;
    for (int m = 1; m <= Medici; ++m) {
        p.medico[size_t(m)] = v.medico[size_t(m - 1)];
        p.timbro[size_t(m)] = v.timbro[size_t(m - 1)];
    }
    for (int n = 1; n <= Servizi; ++n) {
        const ValoriTimbro::Riga &r = v.righe[size_t(n - 1)];
        p.prestazione[size_t(n)] = r.prestazione;
        p.quantita[size_t(n)] = r.quantita.value_or(Importo());
        p.prezzo[size_t(n)] = r.prezzo.value_or(Importo());
        p.iva[size_t(n)] = r.aliquotaIva.value_or(Importo());
        for (int m = 1; m <= Medici; ++m)
            p.quota[size_t(n)][size_t(m)] = r.percentuale[size_t(m - 1)].value_or(Importo());
    }
    return p;
}

// A doctor's row of the price list.
struct VocePrezzario {
    Importo percentuale;
    QString descrizione1, descrizione2;
};

// The weighted percentage of a row: the sum of share x percentage / 100,
// rounded to the cent with halves to even, from the exact value.
Importo PercentualePesata(const std::vector<std::pair<Importo, Importo>> &quote)
{
    qint64 somma = 0; // in 10^-8 of a unit, times 100
    for (const auto &[quota, percentuale] : quote)
        somma += quota.Decimillesimi() * percentuale.Decimillesimi();
    // somma * 10^-10 is the percentage: in cents, somma / 10^8
    constexpr qint64 Scala = 100000000;
    qint64 centesimi = somma / Scala;
    const qint64 resto = somma % Scala;
    const qint64 doppio = 2 * (resto < 0 ? -resto : resto);
    if (doppio > Scala || (doppio == Scala && centesimi % 2 != 0))
        centesimi += somma < 0 ? -1 : 1;
    return Importo::DaDecimillesimi(centesimi * 100);
}

// The preset "0" is the temporary one: nobody may be filling it meanwhile (a missing one holds nobody).
bool presetTemporaneoLibero(TTabXForm *tx, TDataModuleCuravelF *dm)
{
    if (!TimbroConfermato(tx->IBDatabase1(), QStringLiteral("0")))
        return true;
    BloccoRiga preset0 = BloccoRiga::Prendi([dm](bool blocca) {
        return dm->CheckLock(Blocco::TimbMul, {QStringLiteral("0")}, blocca,
                             QStringLiteral("Attenzione: un altro utente sta utilizzando il timbro "
                                            "predefinito. Attendere che lo liberi"));
    });
    if (!preset0)
        return false;
    return true;
}

QString tipoFattDocumento(IBQuery &q, const DescrittoreDocumento &d, const QString &id)
{
    const auto documento = LeggiDocumentoDelTimbro(q.Database(), q.Transaction(), d, id.toLongLong());
    return documento ? documento->tipoFatt : QString();
}

std::optional<VocePrezzario> prezzario(IBQuery &q, const QString &medico, const QString &prestazione)
{
    const auto v = LeggiPrestazioneListino(q.Database(), q.Transaction(), medico, prestazione);
    if (!v)
        return std::nullopt;
    return VocePrezzario{v->percentuale.value_or(Importo()), v->descrizione1, v->descrizione2};
}

// What the application is: doctors of the preset, services of the document
// once applied, and whether each service of the preset has one doctor.
struct Applicazione {
    int medici = 0;
    int servizi = 0;
    bool unMedicoPerServizio = true;
};

Applicazione contaApplicazione(const Preset &p, T *t)
{
    Applicazione a;
    for (int m = 1; m <= Medici; ++m)
        a.medici += p.medico[size_t(m)].isEmpty() ? 0 : 1;
    int serviziPreset = 0;
    for (int r = 0; r < t->Righe(); ++r)
        a.servizi += t->ValoreRiga(r, T::CodicePrestazione).toString().isEmpty() ? 0 : 1;
    for (int n = 1; n <= Servizi; ++n) {
        if (!p.presente(n))
            continue;
        ++serviziPreset;
        bool intero = false;
        for (int m = 1; m <= Medici; ++m)
            intero = intero || p.quota[size_t(n)][size_t(m)] == Cento;
        a.unMedicoPerServizio = a.unMedicoPerServizio && intero;
    }
    a.servizi += serviziPreset;
    a.unMedicoPerServizio = a.unMedicoPerServizio && serviziPreset > 0;
    return a;
}

// The price list's row of service n: its whole doctor's, or the shares'
// weighted percentage with the first description found.
VocePrezzario voceServizio(IBQuery &q, const Preset &p, size_t sn)
{
    VocePrezzario voce;
    int intero = 0;
    for (int m = 1; m <= Medici; ++m)
        if (p.quota[sn][size_t(m)] == Cento)
            intero = m;
    if (intero) {
        if (const auto v = prezzario(q, p.medico[size_t(intero)], p.prestazione[sn]))
            voce = *v;
        return voce;
    }
    std::vector<std::pair<Importo, Importo>> quote;
    bool descritto = false;
    for (int m = 1; m <= Medici; ++m) {
        const Importo quota = p.quota[sn][size_t(m)];
        if (quota < UnCentesimo)
            continue;
        const auto v = prezzario(q, p.medico[size_t(m)], p.prestazione[sn]);
        quote.emplace_back(quota, v ? v->percentuale : Importo());
        if (v && !descritto) {
            voce.descrizione1 = v->descrizione1;
            voce.descrizione2 = v->descrizione2;
            descritto = true;
        }
    }
    voce.percentuale = PercentualePesata(quote);
    return voce;
}

void appendiRiga(TFrameFattureTestoEdit *te, T *t, const QString &descrizione)
{
    te->NuovaRiga();
    t->Imposta(T::Descrizione, descrizione);
    t->Post();
}

// The row of service n from the preset and its price list's row; a second description on a row of its own.
void scriviServizio(TFrameFattureTestoEdit *te, T *t, const Preset &p, size_t sn, const VocePrezzario &voce)
{
    te->NuovaRiga();
    const qint64 quantita = p.quantita[sn] <= UnCentesimo ? 1 : p.quantita[sn].Arrotondato(0).Scalato(0);
    t->Imposta(T::CodicePrestazione, p.prestazione[sn]);
    t->Imposta(T::Percentuale, QVariant::fromValue(voce.percentuale));
    t->Imposta(T::Quantita, quantita);
    t->Imposta(T::Descrizione, voce.descrizione1);
    t->Imposta(T::PrezzoUnitario, QVariant::fromValue(p.prezzo[sn]));
    if (te->IvaPerRiga)
        t->Imposta(T::AliquotaIva, QVariant::fromValue(p.iva[sn]));
    t->Post();
    t->Imposta(T::Importo,
               QVariant::fromValue(TDataModuleDocumenti::ImportoRiga(Importo::DaInteri(quantita), p.prezzo[sn])));
    t->Post();
    if (!voce.descrizione2.isEmpty())
        appendiRiga(te, t, voce.descrizione2);
}

// One row per service, with the stamps of its doctors.
void scriviServiziETimbri(TFrameFattureTestoEdit *te, T *t, IBQuery &q, const Preset &p, bool unMedicoPerServizio)
{
    bool raggruppati = false;
    for (int n = 1; n <= Servizi; ++n) {
        if (!p.presente(n))
            continue;
        const size_t sn = size_t(n);
        t->Ultimo();
        if (t->Vuota() || t->Testo(T::CodicePrestazione).isEmpty())
            te->NuovaRiga();
        scriviServizio(te, t, p, sn, voceServizio(q, p, sn));

        if (!unMedicoPerServizio)
            continue;
        const QString timbrato = p.timbrato(n);
        if (timbrato.isEmpty())
            continue;
        // consecutive services of the same doctor share one stamp, after the last of them
        if (n < Servizi && p.timbrato(n + 1) == timbrato) {
            raggruppati = true;
            continue;
        }
        appendiRiga(te, t, QString());
        appendiRiga(te, t,
                    raggruppati ? QStringLiteral("Prestazioni effettuate da: ")
                                : QStringLiteral("Prestazione effettuata da: "));
        te->AggiungiTimbroProfess(timbrato);
        raggruppati = false;
    }
    if (!unMedicoPerServizio) {
        appendiRiga(te, t, QString());
        appendiRiga(te, t, QStringLiteral("Prestazioni effettuate da: "));
        for (int m = 1; m <= Medici; ++m)
            if (!p.medico[size_t(m)].isEmpty() && p.timbro[size_t(m)])
                te->AggiungiTimbroProfess(p.medico[size_t(m)]);
    }
}

// Each doctor's share of each service of the preset, on the last row of that service.
void aggiungiQuote(T *t, IBQuery &q, const Preset &p, TabellaRipartizione &ripartizione)
{
    const int ricordata = t->Corrente();
    for (int m = 1; m <= Medici; ++m) {
        for (int k = 1; k <= Servizi; ++k) {
            const Importo quota = p.quota[size_t(k)][size_t(m)];
            if (quota <= UnCentesimo)
                continue;
            int riga = -1;
            for (int r = t->Righe() - 1; r >= 0 && riga < 0; --r)
                if (t->ValoreRiga(r, T::CodicePrestazione).toString() == p.prestazione[size_t(k)])
                    riga = r;
            if (riga < 0)
                continue;
            RecordRipartizione rec;
            rec.CodiceProfessionista = p.medico[size_t(m)];
            const Importo prezzo = t->ValoreRiga(riga, T::PrezzoUnitario).value<Importo>();
            const qint64 quantita = t->ValoreRiga(riga, T::Quantita).toLongLong();
            rec.Importo = (prezzo * quantita).Percentuale(quota);
            rec.CodicePrestazione = p.prestazione[size_t(k)];
            const auto v = prezzario(q, rec.CodiceProfessionista, rec.CodicePrestazione);
            rec.PercentualePrestazione = v ? v->percentuale : Importo();
            rec.AliquotaIva = p.iva[size_t(k)];
            rec.NRiga = t->ValoreRiga(riga, T::NRiga).toInt();
            ripartizione.push_back(rec);
        }
    }
    t->Vai(ricordata);
}

// In row order, one record per professional and service: false, after the
// message, when a professional has a service twice.
bool ordinaRipartizione(TabellaRipartizione &ripartizione, QWidget *parent)
{
    auto minuscolo = [](const QString &s) { return s.toCaseFolded(); };
    std::stable_sort(ripartizione.begin(), ripartizione.end(), [&](const auto &a, const auto &b) {
        return std::pair(minuscolo(a.CodiceProfessionista), minuscolo(a.CodicePrestazione)) <
               std::pair(minuscolo(b.CodiceProfessionista), minuscolo(b.CodicePrestazione));
    });
    for (size_t i = 1; i < ripartizione.size(); ++i)
        if (minuscolo(ripartizione[i].CodiceProfessionista) == minuscolo(ripartizione[i - 1].CodiceProfessionista) &&
            minuscolo(ripartizione[i].CodicePrestazione) == minuscolo(ripartizione[i - 1].CodicePrestazione)) {
            MessageDlg(QStringLiteral("Problemi con l'aggiornamento automatico delle fatture interne"), TipoMsg::Error,
                       mbOK, parent);
            return false;
        }
    std::stable_sort(ripartizione.begin(), ripartizione.end(), [&](const auto &a, const auto &b) {
        return std::pair(a.NRiga, minuscolo(a.CodiceProfessionista)) <
               std::pair(b.NRiga, minuscolo(b.CodiceProfessionista));
    });
    return true;
}

} // namespace

void TFattureForm::AggiungiTimbro()
{
    T *t = TableTesto;
    TFrameFattureTestoEdit *te = FrameFattureTestoEdit1;
    TDataModuleCuravelF *dm = DataModule();
    TTabXForm *tx = TabX();
    if (!t->Post())
        return;
    const bool aggiornamenti = GridTesto->updatesEnabled();
    GridTesto->setUpdatesEnabled(false);
    struct Ripristino {
        QTableView *griglia;
        bool prima;
        ~Ripristino() { griglia->setUpdatesEnabled(prima); }
    } ripristino{GridTesto, aggiornamenti};

    if (TestoModificato && !salvaTesto())
        return;
    if (!presetTemporaneoLibero(tx, dm))
        return;
    QString codice;
    {
        TTimbMulForm registro(this, RifDataModule, CodiceCorrente, TipoDocumento);
        if (ExecModal(&registro) != mrOk)
            return;
        codice = registro.CodiceRiga();
    }

    // descriptive rows only: the preset still writes its services
    const bool bloccati = t->CampoSolaLettura(T::CodicePrestazione);
    constexpr int CampiPrestazione[] = {T::Quantita, T::CodicePrestazione, T::Percentuale, T::AliquotaIva};
    auto scrivibili = [t, &CampiPrestazione](bool valore) {
        for (int c : CampiPrestazione)
            t->SolaLetturaCampo(c, !valore);
    };
    if (bloccati)
        scrivibili(true);
    struct Blocco {
        std::function<void()> f;
        ~Blocco() { f(); }
    } ripristinaCampi{[&] {
        if (bloccati)
            scrivibili(false);
    }};

    TDataModuleDocumenti &documenti = Documenti(dm);
    TabellaRipartizione ripartizione;
    // read as committed now: on a caller's context this window's saves (and
    // the preset's registry's) run in transactions of their own
    const UnitaDiLavoro lettura = protocollo_.Lavoro();
    std::optional<UnitaDiLavoro> lavoro;
    documenti.ComponiRipartizioniFatt(lettura.Transazione(), CodiceCorrente, TipoDocumento, ripartizione);

    IBQuery q(nullptr, tx->IBDatabase1(), lettura.Transazione());
    const std::optional<ValoriTimbro> valori = LeggiTimbro(tx->IBDatabase1(), lettura.Transazione(), codice);
    if (!valori)
        return;
    const Preset p = presetDa(*valori);
    const QString tipoFatt = tipoFattDocumento(q, *tipo_, CodiceCorrente);

    const Applicazione a = contaApplicazione(p, t);
    scriviServiziETimbri(te, t, q, p, a.unMedicoPerServizio);
    if (!salvaTesto())
        return;

    // ---- the internal documents, when the document is split
    const bool multiplo = a.medici > 1, multiple = a.servizi > 1;
    if (!(tipoFatt == QLatin1String("STD MOLTI") || (tipoFatt == QLatin1String("STD UNO") && (multiplo || multiple))))
        return;
    aggiungiQuote(t, q, p, ripartizione);
    if (!ordinaRipartizione(ripartizione, this))
        return;
    // a unit begun after the rows' save: it sees them
    lavoro.emplace(protocollo_.Lavoro());
    q.Close();
    q.SetTransaction(lavoro->Transazione());
    const EsitoDocumento interne =
        documenti.GeneraFattureInterne(lavoro->Transazione(), CodiceCorrente, TipoDocumento, ripartizione);
    MostraSegnalazione(interne.Messaggio(), this);
    if (!interne)
        return;
    ApriLista(CodiceCorrente);

    // split now: only descriptive rows from here on
    const QString ora = tipoFattDocumento(q, *tipo_, CodiceCorrente);
    if (!bloccati && ora == QLatin1String("STD MOLTI"))
        righeDescrittive(ora);
}

} // namespace curavel
