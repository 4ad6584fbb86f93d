#pragma once
// How the agenda's lists are drawn: the switches and colours the agenda window
// reads once at start, and the model its three grids paint through.
#include <QColor>
#include <QString>
#include <QStyledItemDelegate>
#include <functional>
#include <utility>
#include <vector>

#include "foundation/ModelloQuery.h"

namespace curavel {

class TTabXForm;

// The agenda's switches and colours, read when the window starts.
struct ImpostazioniAgenda {
    bool BloccaSchedaSuFerie = false, VincolaSchedaSuIndisp = false, AbBloccoAge = false, RiportoStatus = false;
    bool AttivaColoriSuSt = false, AttivaColoriSuNomiProf = false, TelefonoDecodificato = false, AppNum = false,
         AbilitaNote1 = false, AttivaRadiografie = false;
    int ColoreFerie = 0, ColoreIndisp = 0, ColoreDispSupp = 0, ColoreGiroDaAgenda = 0;

    // Read in this order from the settings and the context; a colour missing or
    // unreadable is the grid's own.
    static ImpostazioniAgenda Leggi(TTabXForm *tx);
};

// Colour values of the settings and tables: 0x00BBGGRR, or a system colour
// (high byte 0xFF), which paints as the grid's own colour (invalid).
QColor ColoreAgenda(int valore);

// The lists of the agenda as its grids paint them: the time in "hh:nn", the
// marks of the note on the client and service cells, the row's colour behind
// the time, the room colour, the sheet status on the professional.
class TModelloAgenda : public TModelloQuery {
public:
    enum Genere { Schede, Dettagli, TuttiApp };
    // The client's telephones and note, for the telephone column when the
    // setting decodes it.
    using Telefono = std::function<QString(const QString &codiceCliente)>;
    // impostazioni is the window's own, read again at each start.
    TModelloAgenda(QObject *padre, Genere genere, const ImpostazioniAgenda &impostazioni, Telefono telefono);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    // What a column is to the drawing, told once by its field's name.
    enum class Campo : unsigned char {
        Altro,
        Ora,
        DatiIncompleti,
        Tel,
        CodiceCliente,
        CodicePrestazione,
        StanzaOProgressivo,
        CodiceProfessionista
    };
    Campo campo(int colonna) const;

    const ImpostazioniAgenda &impostazioni_;
    Telefono telefono_;
    Genere genere_;
    // by column, with the field's name it was told by: a list opened on
    // other fields tells it again
    mutable std::vector<std::pair<QString, Campo>> campi_;
};

// The agenda grids' cells painted as Qt's own delegate paints them, with the
// text shaped once instead of at every rectangle the style asks of it: a day
// shows some hundred cells at every step. A cell the short road does not
// cover (an icon, a check, wrapped or multi-line text, the current cell's
// focus frame, right to left) goes the delegate's own way.
class TDelegatoAgenda : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace curavel
