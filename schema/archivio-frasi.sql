-- Stock phrases that the operator copies into the text rows of a document.
-- Codes are the highest plus one: a whole number, so that the highest is
-- found by value and not as text (where "9" comes after "10").
CREATE TABLE FRASI (
  CODICE     INTEGER NOT NULL,
  TITOLO     VARCHAR(10),
  MEMOFRASI  BLOB SUB_TYPE TEXT,
  CONSTRAINT PK_FRASI PRIMARY KEY (CODICE)
);
