-- The expense types of the patients' health-expense declaration, kept by the
-- settings form; a price list's TIPOSPESA holds one of these codes.
CREATE TABLE TIPISPESA (
  CODICE       VARCHAR(2) NOT NULL,
  DESCRIZIONE  VARCHAR(100),
  NOTE         VARCHAR(1000),
  CONSTRAINT PK_TIPISPESA PRIMARY KEY (CODICE)
);
