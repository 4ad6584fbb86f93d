#pragma once
// A professional's price list in memory (TablePrestaz): the page edits this
// copy and writes it back whole. Texts as typed, decimals as amounts (null
// when empty). The current row may be in insertion or in editing until it is
// posted; posting runs the page's rule first. Rows are added and removed only
// while the form's flags allow it, so the grid can neither add nor delete.
#include <QAbstractTableModel>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/Importo.h"

namespace curavel {

struct RegolaNumero;

class TTablePrestaz : public QAbstractTableModel {
    Q_OBJECT
public:
    // The fields in the order of the grid's columns.
    enum Campo {
        CODICEPRESTAZIONE,
        TIPOSPESA,
        DESCRIZIONE1,
        DESCRIZIONE2,
        DESCRIZIONEBREVE,
        PREZZOUNITARIO,
        PERCENTUALE,
        PUNTEGGIO,
        NumeroCampi
    };
    enum class Stato { Consultazione, Modifica, Inserimento };
    // A text field holds a QString, a decimal an Importo or nothing.
    using Riga = std::array<QVariant, NumeroCampi>;

    TTablePrestaz(const bool *inserimentoConsentito, const bool *eliminazioneConsentita, QObject *parent = nullptr);

    static bool Decimale(int campo) { return campo >= PREZZOUNITARIO; }
    static QString NomeCampo(int campo);
    static int Lunghezza(int campo); // typing limit of a text field
    // Digits and decimals a decimal field holds (NUMERIC(cifre, decimali)):
    // a typed value beyond them is refused.
    static std::pair<int, int> Colonna(int campo);
    // The warning for a value of a decimal field beyond its column; empty
    // when it fits.
    static QString FuoriColonna(int campo, Importo valore);
    // What a decimal field takes when typed: two decimals, within its column;
    // the percentage, the facility's share of the price, from 0 to 100.
    static RegolaNumero Regola(int campo);
    // ",0.00" shown, "0.##" edited.
    static QString TestoVisualizzato(const QVariant &v);
    static QString TestoModifica(const QVariant &v);

    int Righe() const { return int(righe_.size()); }
    const Riga &RigaN(int r) const { return righe_[r]; }
    QVariant Valore(int r, int campo) const;
    QString Testo(int r, int campo) const { return Valore(r, campo).toString(); }
    std::optional<Importo> Numero(int r, int campo) const;
    int TrovaCodice(const QString &codice) const; // -1 when absent

    // The row edited or inserted, -1 when none.
    int RigaInModifica() const { return riga_; }
    Stato StatoRiga() const { return stato_; }

    // Appends a row (insertion): refused when no action allowed it.
    bool Aggiungi(const Riga &riga);
    // Replaces the whole list with rows read from the archive, none of them
    // in insertion: refused when no action allowed the insertion.
    bool Carica(std::vector<Riga> righe);
    // Deletes a row: refused when no action allowed it.
    bool Elimina(int r);
    void Svuota();
    // Sets a field; a row in browse enters editing first (PrimaDellaModifica).
    // A decimal takes an Importo or nothing.
    void Imposta(int r, int campo, const QVariant &valore);
    void Imposta(int r, int campo, std::optional<Importo> valore);
    // Posts the pending edit or insertion (PrimaDelPost first).
    void Post();

    // The page's rules.
    std::function<void(int riga)> PrimaDellaModifica;
    std::function<void(int riga)> PrimaDelPost;
    std::function<void(int riga)> DopoModifica;
    bool SolaLettura = false;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    // A value typed in the grid refused by setData (not as its rule reads
    // it), with the warning that says why; the field keeps its value.
    void ValoreRifiutato(int campo, const QString &motivo);

private:
    std::vector<Riga> righe_;
    const bool *inserimento_, *eliminazione_;
    int riga_ = -1;
    Stato stato_ = Stato::Consultazione;
};

} // namespace curavel
