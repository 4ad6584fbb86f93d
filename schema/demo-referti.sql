-- Demo installation: medical reports of the demo's patients, each on one of
-- their invoices.

INSERT INTO REFERTI (CODICE, DATA, IDFATTURA, TIPODOCUMENTO, CODICEPAZIENTE, CODICEPROFESSIONISTA, PRESTAZIONE, TESTO)
  SELECT 1, F.DATAFATTURA, F.ID, NULL, F.CODICECLIENTE, F.CODICEPROFESSIONISTA, 'Visita ortopedica',
    'Paziente giunto per dolore alla spalla destra da circa due mesi.' || ASCII_CHAR(13) || ASCII_CHAR(10) ||
    'Esame obiettivo: dolore alla rotazione esterna, forza conservata.' || ASCII_CHAR(13) || ASCII_CHAR(10) ||
    'Conclusioni: tendinopatia della cuffia dei rotatori. Si consiglia ciclo di laserterapia.'
  FROM FATTURE F WHERE F.NFATTURA = '00002' AND F.CODICECLIENTE = '000001';
INSERT INTO REFERTI (CODICE, DATA, IDFATTURA, TIPODOCUMENTO, CODICEPAZIENTE, CODICEPROFESSIONISTA, PRESTAZIONE, TESTO)
  SELECT 2, F.DATAFATTURA, F.ID, NULL, F.CODICECLIENTE, F.CODICEPROFESSIONISTA, 'Visita internistica',
    'Controllo periodico. Pressione arteriosa 130/80, esami nella norma.' || ASCII_CHAR(13) || ASCII_CHAR(10) ||
    'Prossimo controllo fra sei mesi.'
  FROM FATTURE F WHERE F.NFATTURA = '00003' AND F.CODICECLIENTE = '000004';
