/* Library version 1: match keys of papers (the DOI and title as compared when records of one paper meet) */
/* and the file-name lookup. (The seeded styles' further templates are added by the program.) */
ALTER TABLE PAPERS ADD DOIKEY VARCHAR(250);
--@@
ALTER TABLE PAPERS ADD TITLEKEY VARCHAR(250);
--@@
CREATE INDEX PAPERS_DOIKEY ON PAPERS (DOIKEY);
--@@
CREATE INDEX PAPERS_TITLEKEY ON PAPERS (TITLEKEY);
--@@
CREATE INDEX PAPERS_FILENAME ON PAPERS (FILENAME);
