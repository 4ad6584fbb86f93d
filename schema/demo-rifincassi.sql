-- Demo installation: the collection references that a document paid with
-- "Altro" offers when the references are switched on (AbilitaRifIncasso).

INSERT INTO RIFINCASSI (CODICE, DESCRIZIONE) VALUES ('POS', 'Pagamento con carta (POS)');
INSERT INTO RIFINCASSI (CODICE, DESCRIZIONE) VALUES ('BON', 'Bonifico bancario');
INSERT INTO RIFINCASSI (CODICE, DESCRIZIONE) VALUES ('ASS', 'Assegno');
INSERT INTO RIFINCASSI (CODICE, DESCRIZIONE) VALUES ('CONV', 'Convenzione con l´azienda');
