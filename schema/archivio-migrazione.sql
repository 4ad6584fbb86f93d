-- Main archive: the kinds of instalments, a code table of the clients' data
-- that only the migration of an older installation fills.
CREATE TABLE TIPIRATE (
  CODICE       VARCHAR(10) NOT NULL,
  DESCRIZIONE  VARCHAR(40),
  CONSTRAINT PK_TIPIRATE PRIMARY KEY (CODICE)
);
