-- The maker's script server as the demo sees it: FTP passwords, scripts and service files.
CREATE TABLE principal (
    id INT NOT NULL PRIMARY KEY,
    senha_ftp VARCHAR(60),
    senha_ftp2 VARCHAR(60)
);
-- Scrambled as the installations store them: "remsup2026" and "remsup-alt".
INSERT INTO principal VALUES (1, '2xksy{v868<', '3{nv|~y6ju}');

CREATE TABLE scripts (
    programa VARCHAR(20) NOT NULL,
    versao VARCHAR(10) NOT NULL,
    data DATE,
    texto LONGBLOB NOT NULL,
    liberado CHAR(1),
    PRIMARY KEY (programa, versao)
);
INSERT INTO scripts VALUES
    ('FISCAL', '0041', '2026-11-03',
     'ALTER TABLE VERSAO ADD OBSERVACAO VARCHAR(60);\r\nCOMMIT WORK;\r\n', 'S'),
    ('FISCAL', '0042', '2026-11-20',
     'CREATE TABLE CFOP_DEMO (CODIGO VARCHAR(4), DESCRICAO VARCHAR(60));\r\n', 'S'),
    ('FISCAL', '0043', '2026-12-01',
     'UPDATE VERSAO SET OBSERVACAO = "ainda em teste";\r\n', 'N'),
    ('ADM', '0100', '2026-12-01', 'SELECT 1 FROM RDB$DATABASE;\r\n', 'S');

CREATE TABLE arquivos (
    nome VARCHAR(60) NOT NULL,
    data DATE,
    hora VARCHAR(8),
    cliente INT NOT NULL DEFAULT 0,
    empresa INT NOT NULL DEFAULT 0,
    url VARCHAR(255),
    liberado CHAR(1)
);
INSERT INTO arquivos VALUES
    ('ServicoFiscal.exe', '2026-12-05', '10:30:00', 0, 0,
     'http://127.0.0.2:8080/ServicoFiscal.exe', 'S');
