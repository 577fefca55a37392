-- Physical schema of the embedded ERP database (SQLite).
--
-- Oracle's schemas live in one SQLite file: the table NORVA_MAT.ORDEM_COMPRA is stored under
-- the quoted name "NORVA_MAT.ORDEM_COMPRA", and the dialect rewriter turns every
-- schema-qualified name of a statement into that form. Names are kept in capitals because
-- Oracle reports unquoted names that way.
--
-- The hand-over table NORVA.NORVA_SESSION is not here: every connection creates it as a
-- temporary table of its own, so that each session sees only its own rows.
--
-- Types: NUMBER columns have numeric affinity (whole values are stored as integers, others as
-- reals); DATE columns hold the text 'YYYY-MM-DD HH:MM:SS', which sorts and compares as the
-- date-time does; VARCHAR2 columns hold text, never the empty text (Oracle stores it as null).

CREATE TABLE IF NOT EXISTS DUAL (DUMMY VARCHAR2(1));
INSERT INTO DUAL (DUMMY) SELECT 'X' WHERE NOT EXISTS (SELECT 1 FROM DUAL);

-- Logon accounts of the database. Passwords are kept only as salted hashes.
CREATE TABLE IF NOT EXISTS "NORVA.DB_USUARIO" (
    USERNAME        VARCHAR2(32) PRIMARY KEY,
    SALT            VARCHAR2(64) NOT NULL,
    PASSWORD_HASH   VARCHAR2(128) NOT NULL
);

-- Database roles and their passwords (salted hashes); SET ROLE checks against them.
CREATE TABLE IF NOT EXISTS "NORVA.DB_ROLE" (
    ROLE_NAME       VARCHAR2(32) PRIMARY KEY,
    SALT            VARCHAR2(64) NOT NULL,
    PASSWORD_HASH   VARCHAR2(128) NOT NULL
);

-- Which user may see which company (norva.permissao_empresa).
CREATE TABLE IF NOT EXISTS "NORVA.PERMISSAO_EMPRESA" (
    USERNAME        VARCHAR2(32) NOT NULL,
    CODIGO_EMPRESA  NUMBER NOT NULL,
    PRIMARY KEY (USERNAME, CODIGO_EMPRESA)
);

-- Messages for the user, by the error code found in a technical message
-- (norva.pkg_erro.mensagem_erro).
CREATE TABLE IF NOT EXISTS "NORVA.ERRO_MENSAGEM" (
    CODIGO_ERRO     VARCHAR2(30) PRIMARY KEY,
    MENSAGEM        VARCHAR2(2000) NOT NULL
);

CREATE TABLE IF NOT EXISTS "NORVA_FIS.EMPRESA" (
    CODIGO_EMPRESA  NUMBER PRIMARY KEY,
    RAZAO_SOCIAL    VARCHAR2(60) NOT NULL,
    NOME_FANTASIA   VARCHAR2(60),
    CNPJ            VARCHAR2(18),
    LOGOTIPO        BLOB
);

-- Inconsistencies that the online accounting collected in its last failure, kept by the
-- server until grava_inconsistencia copies them out and zera_inconsistencia clears them.
CREATE TABLE IF NOT EXISTS "NORVA_FIS.CTB_INCONSISTENCIA_COLETADA" (
    CODIGO_EMPRESA  NUMBER,
    DATA            DATE,
    CHAVE           NUMBER,
    ESPECIE         VARCHAR2(30),
    DOCUMENTO       VARCHAR2(20),
    DESCRICAO_ERRO  VARCHAR2(4000)
);

CREATE TABLE IF NOT EXISTS "NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO" (
    CODIGO_EMPRESA  NUMBER,
    DATA            DATE,
    CHAVE           NUMBER,
    ESPECIE         VARCHAR2(30),
    DOCUMENTO       VARCHAR2(20),
    DESCRICAO_ERRO  VARCHAR2(4000)
);

CREATE TABLE IF NOT EXISTS "NORVA_MAT.FORNECEDOR" (
    CODIGO_FORNECEDOR NUMBER PRIMARY KEY,
    RAZAO_SOCIAL    VARCHAR2(60) NOT NULL,
    NOME_FANTASIA   VARCHAR2(60),
    CGC             VARCHAR2(18),
    FONE            VARCHAR2(15)
);

CREATE TABLE IF NOT EXISTS "NORVA_MAT.FAMILIA" (
    CODIGO_FAMILIA  NUMBER PRIMARY KEY,
    NOME            VARCHAR2(60) NOT NULL
);

CREATE TABLE IF NOT EXISTS "NORVA_MAT.MATERIAL" (
    CODIGO_MATERIAL NUMBER PRIMARY KEY,
    NOME            VARCHAR2(250) NOT NULL,
    CODIGO_FAMILIA  NUMBER
);
CREATE INDEX IF NOT EXISTS "NORVA_MAT.MATERIAL_FAMILIA" ON "NORVA_MAT.MATERIAL" (CODIGO_FAMILIA);

CREATE TABLE IF NOT EXISTS "NORVA_MAT.ORDEM_COMPRA" (
    ANO_ORDEM_COMPRA    NUMBER NOT NULL,
    NUMERO_ORDEM_COMPRA NUMBER NOT NULL,
    CODIGO_EMPRESA      NUMBER NOT NULL,
    CODIGO_FORNECEDOR   NUMBER NOT NULL,
    PREVISAO_ENTREGA    DATE,
    DATA_EMISSAO        DATE,
    DATA_BAIXA          DATE,
    VALOR_TOTAL         NUMBER,
    FRETE               NUMBER,
    DESCONTO            NUMBER,
    ACRESCIMOS          NUMBER,
    ENVIADA             NUMBER,
    USUARIO_CRIACAO     VARCHAR2(32),
    PRIMARY KEY (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA)
);
CREATE INDEX IF NOT EXISTS "NORVA_MAT.ORDEM_COMPRA_PREVISAO"
    ON "NORVA_MAT.ORDEM_COMPRA" (PREVISAO_ENTREGA, CODIGO_EMPRESA);

CREATE TABLE IF NOT EXISTS "NORVA_MAT.ITEM_COMPRA" (
    ANO_ORDEM_COMPRA    NUMBER NOT NULL,
    NUMERO_ORDEM_COMPRA NUMBER NOT NULL,
    SEQUENCIA           NUMBER NOT NULL,
    CODIGO_MATERIAL     NUMBER NOT NULL,
    QUANTIDADE          NUMBER,
    QUANTIDADE_RECEBIDA NUMBER,
    VALOR_UNITARIO      NUMBER,
    VALOR_TOTAL         NUMBER,
    PERCENTUAL_IPI      NUMBER,
    APROVADO            NUMBER,
    PRIMARY KEY (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, SEQUENCIA)
);
-- The report joins items to their order and counts them per order and receipt class: this
-- index answers both without reading the table.
CREATE INDEX IF NOT EXISTS "NORVA_MAT.ITEM_COMPRA_ORDEM"
    ON "NORVA_MAT.ITEM_COMPRA" (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, APROVADO,
                                QUANTIDADE, QUANTIDADE_RECEBIDA);

CREATE TABLE IF NOT EXISTS "NORVA_RH.FUNCIONARIO" (
    CODIGO_FUNCIONARIO NUMBER PRIMARY KEY,
    NOME            VARCHAR2(60) NOT NULL,
    USERNAME        VARCHAR2(32)
);

-- Portuguese messages for the user, by the Oracle error code found in a technical message.
INSERT OR IGNORE INTO "NORVA.ERRO_MENSAGEM" (CODIGO_ERRO, MENSAGEM) VALUES
    ('ORA-00001', 'Este registro já existe. Verifique os dados informados.'),
    ('ORA-00054', 'O registro está sendo alterado por outro usuário. Aguarde alguns instantes e tente novamente.'),
    ('ORA-00900', 'O comando enviado ao banco de dados não é válido. Entre em contato com o suporte técnico.'),
    ('ORA-00904', 'O comando enviado ao banco de dados faz referência a um campo inexistente. Entre em contato com o suporte técnico.'),
    ('ORA-00933', 'O comando enviado ao banco de dados não é válido. Entre em contato com o suporte técnico.'),
    ('ORA-00942', 'Tabela ou visão inexistente, ou sem permissão de acesso. Entre em contato com o suporte técnico.'),
    ('ORA-01008', 'Faltam parâmetros no comando enviado ao banco de dados. Entre em contato com o suporte técnico.'),
    ('ORA-01017', 'Usuário ou senha inválidos.'),
    ('ORA-01031', 'Você não tem permissão para executar esta operação.'),
    ('ORA-01400', 'Um campo obrigatório não foi preenchido.'),
    ('ORA-01403', 'Nenhum registro encontrado.'),
    ('ORA-01722', 'Número inválido. Verifique os valores informados.'),
    ('ORA-01979', 'Não foi possível habilitar as permissões do sistema: senha do papel inválida.'),
    ('ORA-02291', 'O registro informado não existe no cadastro relacionado.'),
    ('ORA-02292', 'Este registro não pode ser excluído porque possui registros dependentes.'),
    ('ORA-03113', 'A conexão com o banco de dados foi perdida. Feche o sistema e entre novamente.'),
    ('ORA-03114', 'Não há conexão com o banco de dados. Feche o sistema e entre novamente.'),
    ('ORA-12154', 'Não foi possível localizar o banco de dados. Verifique a configuração da conexão.'),
    ('ORA-12899', 'O valor informado é maior que o tamanho permitido para o campo.');
