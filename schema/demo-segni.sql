-- Demo installation: today's appointments carrying the marks the agenda paints
-- (justified and unjustified absence, a visit value, a visit counter; an
-- unjustified absence only where its time has gone by) and the
-- settings that let F7 set an appointment's status and F4 number the visits.

INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'PersonalizzazioneF7', '2');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'OpzioneInfortunistica', '1');

UPDATE AGERIG SET NOTE = 'Avvisato%%'
  WHERE DATA = CURRENT_DATE AND CODICECLIENTE IS NOT NULL AND NOTE IS NULL AND ORA >= '09:00'
  ORDER BY ORA, CODICESTANZA ROWS 1;
-- an absence is known only once the time has gone by: today's latest before now, else yesterday's
UPDATE AGERIG SET NOTE = '^^'
  WHERE CODICECLIENTE IS NOT NULL AND NOTE IS NULL
    AND ((DATA = CURRENT_DATE AND ORA <= CURRENT_TIME) OR DATA = CURRENT_DATE - 1)
  ORDER BY DATA DESC, ORA DESC, CODICESTANZA ROWS 1;
UPDATE AGERIG SET NOTE = 'Controllo*V45'
  WHERE DATA = CURRENT_DATE AND CODICECLIENTE IS NOT NULL AND NOTE IS NULL AND ORA >= '15:00'
  ORDER BY ORA, CODICESTANZA ROWS 1;
UPDATE AGERIG SET NOTE = '1/5 seduta'
  WHERE DATA = CURRENT_DATE AND CODICECLIENTE IS NOT NULL AND NOTE IS NULL AND ORA >= '16:00'
  ORDER BY ORA, CODICESTANZA ROWS 1;
