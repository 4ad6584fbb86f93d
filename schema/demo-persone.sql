-- Demo installation: more referring persons, with full data; the last two are
-- named by no client, so that they can be deleted.
UPDATE PERSONE SET CF = 'ZNLPLA60A01L840X', DATANASCITA = '1960-01-01', LUOGONASCITA = 'VICENZA',
  TELCEL = '335 1112233', NOTE = 'Medico di base, riceve il pomeriggio' WHERE CODICE = '0001';
INSERT INTO PERSONE (CODICE, TITOLO, RAGSOC, INDIRIZZO, CAP, CITTA, PROVINCIA, PI, TELEFONO, TELUFF, TELFAX, NOTE)
  VALUES ('0004', 'Dott.', 'Poliambulatorio San Marco', 'Via Btg. Framarin 18', '36100', 'VICENZA', 'VI',
          '02843270243', '0444 990011', '0444 990012', '0444 990013', 'Invia pazienti per fisioterapia');
INSERT INTO PERSONE (CODICE, TITOLO, RAGSOC, INDIRIZZO, CAP, CITTA, PROVINCIA, TELEFONO, TELCEL)
  VALUES ('0005', 'Sig.', 'Dall´Igna Marta', 'Via Carducci 3', '36016', 'THIENE', 'VI', '0445 366000', '349 5566778');
