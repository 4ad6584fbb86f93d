-- The professional's name and qualifications, shown by the agenda profiles
-- beside their linked professional; the professionals registry completes the table.
ALTER TABLE PROFESS
  ADD TITOLO      VARCHAR(5),
  ADD RAGSOC      VARCHAR(64),
  ADD SPECIALITA  VARCHAR(70),
  ADD ISCROM      VARCHAR(10);
