-- Demo installation: stock phrases for the text rows of the documents.
-- Apostrophes are stored as the acute accent, as the window stores them.
INSERT INTO FRASI (CODICE, TITOLO, MEMOFRASI) VALUES (1, 'ESENZIONE', 'Operazione esente IVA ai sensi dell´art. 10, comma 1, n. 18 del D.P.R. 633/1972.');
INSERT INTO FRASI (CODICE, TITOLO, MEMOFRASI) VALUES (2, 'BOLLO', 'Imposta di bollo assolta sull´originale per importi superiori a euro 77,47.');
INSERT INTO FRASI (CODICE, TITOLO, MEMOFRASI) VALUES (3, 'CICLO', 'Ciclo di 10 sedute di fisioterapia.
Le sedute non effettuate non saranno rimborsate.');
INSERT INTO FRASI (CODICE, TITOLO, MEMOFRASI) VALUES (4, 'ACCONTO', 'Acconto sul piano di cure concordato.');
INSERT INTO FRASI (CODICE, TITOLO, MEMOFRASI) VALUES (5, 'SALDO', 'Saldo del piano di cure. Si ringrazia per la fiducia accordata.');
INSERT INTO FRASI (CODICE, TITOLO, MEMOFRASI) VALUES (6, 'CERTIFICAT', 'Rilascio di certificato medico per attività sportiva non agonistica.');
