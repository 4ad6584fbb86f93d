#pragma once
// The record-by-record print interface of the report library (libPlevon.so):
// a job declares variables and fields by name, type and value (texts), starts
// a list project, sends the fields of each record (answered "page full"
// when the record does not fit), ends, and shows the preview. The query
// library loads it from the program's folder for one print, as the other
// entries of InterfacceLibrerie.h. Texts are zero-terminated UTF-8; a window
// is a QWidget * or null.
extern "C" {

int LlJobOpen(int lingua);
void LlJobClose(int job);
int LlSetDlgboxMode(int job, int modo);
int LlSetOption(int job, int opzione, int valore);
int LlDefineVariableStart(int job);
int LlDefineVariableExtA(int job, const char *nome, const char *contenuto, int tipo, const char *suggerimento);
int LlDefineFieldStart(int job);
int LlDefineFieldExtA(int job, const char *nome, const char *contenuto, int tipo, const char *suggerimento);
int LlPrintWithBoxStartA(int job, int tipoOggetto, const char *progetto, int opzioni, int tipoBox, void *finestra,
                         const char *titolo);
int LlPrintSetOption(int job, int opzione, int valore);
int LlPrintOptionsDialogA(int job, void *finestra, const char *titolo);
int LlPrint(int job);
int LlPrintFields(int job);
int LlPrintFieldsEnd(int job);
int LlPrintSetBoxTextA(int job, const char *testo, int percentuale);
int LlPrintEnd(int job, int pagine);
int LlPreviewDisplayA(int job, const char *progetto, const char *percorso, void *finestra);
int LlPreviewDeleteFilesA(int job, const char *progetto, const char *percorso);
int LlDefineLayoutA(int job, void *finestra, const char *titolo, int tipoOggetto, const char *progetto);

} // extern "C"

namespace curavel::liste {

// Types of a declared value.
inline constexpr int TipoTesto = 0x10000000;
inline constexpr int TipoNumero = 0x08000000;
inline constexpr int TipoData = 0x04000002; // days since 30/12/1899, with fraction
inline constexpr int TipoLogico = 0x02000000;

inline constexpr int OggettoLista = 2;
inline constexpr int OpzioneAnteprima = 512;
inline constexpr int OpzioneCopie = 0;
inline constexpr int ConBarraProgresso = 2;

// Answers.
inline constexpr int Riuscito = 0;
inline constexpr int ProgettoNonTrovato = -22;
inline constexpr int ProgettoNonValido = -23;
inline constexpr int Annullato = -99;
inline constexpr int PaginaPiena = -998;

} // namespace curavel::liste
