// The word lists of the demo data: Brazilian company and supplier names, product families and
// materials with realistic prices, and the purchasing staff.
#include "DemoCatalog.h"

#include "Cnpj.h"

#include <QStringList>

namespace norva::erpdb {

namespace {

// Each entry follows DemoCompany's field order: code, razão social, trading name, 12-digit CNPJ
// base, logo storage, logo design, grant to the demo user and order weight. The weights add up to
// 100, so company 1 takes about half of the drawn orders. Company 3 is the only one without a logo
// and company 4 the only one not granted to the demo user; the scenarios "empresa-sem-logotipo"
// and "empresa-sem-permissao" use exactly those two codes. Company 4's base ends in branch 0002,
// the others in 0001.
const DemoCompany kCompanies[] = {
    { 1, "Indústria de Máquinas Paranaense Ltda", "Maqpar", "764128350001", LogoStorage::WithHeader,
      LogoDesign::Gear, true, 50 },
    { 2, "Comércio de Peças São João Ltda", "Peças São João", "318845270001", LogoStorage::Plain,
      LogoDesign::Bolt, true, 30 },
    { 3, "Agropecuária Vale do Araguaia S.A.", "Vale do Araguaia", "052377910001",
      LogoStorage::None, LogoDesign::Gear, true, 12 },
    { 4, "Transportadora Ipê Amarelo Ltda", "Ipê Transportes", "907316240002",
      LogoStorage::WithHeader, LogoDesign::Truck, false, 8 },
};

// Every product in kProducts names a family from 1 to 14, so family 15 never receives a material
// and filtering by it lists nothing.
const DemoFamily kFamilies[] = {
    { 1, "Parafusos e Fixadores" },
    { 2, "Rolamentos e Transmissão" },
    { 3, "Material Elétrico" },
    { 4, "Tintas e Solventes" },
    { 5, "Embalagens" },
    { 6, "Equipamentos de Proteção Individual" },
    { 7, "Material de Escritório" },
    { 8, "Aços e Metais" },
    { 9, "Lubrificantes" },
    { 10, "Ferramentas" },
    { 11, "Hidráulica" },
    { 12, "Pneumática" },
    { 13, "Limpeza e Higiene" },
    { 14, "Peças de Reposição" },
    { 15, "Ativo Imobilizado" },
};

// The order weights add up to 100, one entry of the generator's creator drawing table per unit.
// Buyer 107 has no user name and weight 0, so it is stored with a null USERNAME and is never drawn
// as a creator. The scenario orders name these user names directly as creators, "CESOUZA" also in
// lower case.
const DemoBuyer kBuyers[] = {
    { 101, "Ana Paula Ferreira", "APFERREIRA", 25 },
    { 102, "Carlos Eduardo Souza", "CESOUZA", 20 },
    { 103, "Márcia Gonçalves", "MGONCALVES", 20 },
    { 104, "João Batista Lima", "JBLIMA", 15 },
    { 105, "Fernanda Araújo", "FARAUJO", 10 },
    { 106, "Roberto Carlos Nunes", "RNUNES", 5 },
    { 107, "Luíza Helena Prado", nullptr, 0 },
    { 108, "Usuário de Demonstração", "NORVA_DEMO", 5 },
};

// Two surnames are drawn independently for each supplier, so both may be the same, as in "Silva &
// Silva". Entries are UTF-8 and are decoded with QString::fromUtf8.
const char *const kSurnames[] = {
    "Silva",   "Santos",     "Oliveira", "Souza",      "Rodrigues", "Ferreira", "Alves",
    "Pereira", "Lima",       "Gomes",    "Costa",      "Ribeiro",   "Martins",  "Carvalho",
    "Almeida", "Lopes",      "Soares",   "Fernandes",  "Vieira",    "Barbosa",  "Rocha",
    "Dias",    "Nascimento", "Andrade",  "Moreira",    "Nunes",     "Marques",  "Machado",
    "Mendes",  "Freitas",    "Cardoso",  "Ramos",      "Gonçalves", "Santana",  "Teixeira",
    "Araújo",  "Pinto",      "Correia",  "Cavalcanti", "Monteiro",  "Brandão",  "Fonseca",
    "Schmidt", "Becker",     "Tanaka",   "Yamamoto",   "Rossi",     "Conti",    "Azevedo",
    "Cunha",   "Peixoto",    "Sampaio",  "Figueiredo", "Magalhães", "Queiroz",  "Siqueira",
};

// Lines of business: the long form names the company, the short one its trading name.
struct Trade
{
    // Goes into the razão social after "Comércio de" or "de", e.g. "Distribuidora Paulista de
    // Materiais Elétricos Ltda".
    const char *longForm;
    // Goes into trading names and into the S.A. and EIRELI forms of the razão social, e.g.
    // "Elétrica Paulista".
    const char *shortForm;
};
const Trade kTrades[] = {
    { "Parafusos", "Parafusos" },
    { "Rolamentos", "Rolamentos" },
    { "Ferragens", "Ferragens" },
    { "Materiais Elétricos", "Elétrica" },
    { "Tintas", "Tintas" },
    { "Embalagens", "Embalagens" },
    { "Equipamentos de Segurança", "EPI" },
    { "Papelaria", "Papelaria" },
    { "Aços", "Aços" },
    { "Lubrificantes", "Lubrificantes" },
    { "Ferramentas", "Ferramentas" },
    { "Materiais Hidráulicos", "Hidráulica" },
    { "Componentes Pneumáticos", "Pneumática" },
    { "Produtos Químicos", "Química" },
    { "Produtos de Limpeza", "Limpeza" },
};

// Regional words for the distributor and EIRELI forms, placed after the trade in trading names
// such as "EPI Gaúcha".
const char *const kPlaces[] = {
    "Paulista",  "Mineira",  "do Sul",  "Catarinense", "Gaúcha",   "do Nordeste", "Campinas",
    "Joinville", "Curitiba", "Goiânia", "Recife",      "da Bahia", "Paranaense",  "Capixaba",
};

// Area codes (DDD) of the larger business regions.
const char *const kAreaCodes[] = {
    "11", "19", "21", "27", "31", "41", "43", "47", "48", "51", "54", "61", "62", "71", "81", "85",
};

// Decoded from UTF-8 so accented surnames such as "Gonçalves" keep their letters.
QString surname(DemoRandom &random)
{
    return QString::fromUtf8(random.pick(kSurnames));
}

// Each character is drawn separately as '0' plus a value from 0 to 9, so leading zeros occur: a
// count of 3 may give "042". A count of 0 or less gives an empty string.
QString digits(DemoRandom &random, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text.append(QChar(u'0' + char16_t(random.between(0, 9))));
    return text;
}

// Products per family: what is bought, the unit it is counted in, a price range in reais per
// unit, the variants that tell its items apart and the brands it is sold under (both
// lists separated by "|").
struct Product
{
    // Code from kFamilies; drawMaterial copies it unless the material code is a multiple of 37.
    int family;
    const char *name;
    QuantityUnit unit;
    // Reais per unit; drawMaterial turns both bounds into ten-thousandths of a real and draws the
    // price between them.
    double minPrice;
    double maxPrice;
    // One variant is always appended to the product name, while a brand from `brands` is added
    // only when its chance comes up.
    const char *variants;
    const char *brands;
};
// The unit of a row decides how fractional its ordered quantities are, and its prices are reais
// per piece, kilogram, metre or litre to match.
const Product kProducts[] = {
    { 1, "Parafuso sextavado", QuantityUnit::Piece, 0.08, 3.50,
      "M6 x 20 mm|M8 x 30 mm|M10 x 40 mm|M12 x 50 mm|M16 x 70 mm|1/2\" x 2\"", "Ciser|Belenus" },
    { 1, "Parafuso Allen cabeça cilíndrica", QuantityUnit::Piece, 0.15, 4.80,
      "M5 x 16 mm|M6 x 25 mm|M8 x 35 mm|M10 x 50 mm", "Ciser|Belenus" },
    { 1, "Porca sextavada", QuantityUnit::Piece, 0.03, 1.20, "M6|M8|M10|M12|M16|1/2\"", "Ciser" },
    { 1, "Arruela lisa", QuantityUnit::Piece, 0.01, 0.45, "M6|M8|M10|M12|5/16\"", "Ciser" },
    { 1, "Barra roscada", QuantityUnit::Piece, 4.90, 38.00,
      "M8 x 1 m|M10 x 1 m|M12 x 1 m|3/8\" x 1 m", "Ciser|Belenus" },
    { 1, "Rebite de repuxo", QuantityUnit::Piece, 0.04, 0.30, "3,2 x 8 mm|4,0 x 10 mm|4,8 x 12 mm",
      "Vonder" },
    { 2, "Rolamento rígido de esferas", QuantityUnit::Piece, 12.50, 260.00,
      "6203 2RS|6204 2RS|6205 ZZ|6206 2RS|6308 ZZ", "SKF|NSK|FAG" },
    { 2, "Correia em V", QuantityUnit::Piece, 18.00, 140.00, "A-38|A-42|B-55|B-68|C-90",
      "Gates|Goodyear" },
    { 2, "Corrente de rolos ASA 40", QuantityUnit::Metre, 35.00, 95.00, "simples|dupla",
      "Rexnord|Tsubaki" },
    { 2, "Mancal com rolamento UCP", QuantityUnit::Piece, 48.00, 390.00, "204|205|206|208",
      "SKF|NSK" },
    { 2, "Retentor de borracha nitrílica", QuantityUnit::Piece, 3.20, 45.00,
      "25 x 40 x 7 mm|35 x 52 x 7 mm|45 x 62 x 8 mm", "Sabó" },
    { 3, "Cabo flexível 750 V", QuantityUnit::Metre, 1.10, 18.50,
      "1,5 mm² azul|2,5 mm² preto|4 mm² vermelho|6 mm² verde", "Sil|Prysmian|Cobrecom" },
    { 3, "Disjuntor termomagnético", QuantityUnit::Piece, 14.00, 320.00,
      "monopolar 16 A|bipolar 32 A|tripolar 50 A|tripolar 100 A", "WEG|Schneider|Siemens" },
    { 3, "Contator tripolar", QuantityUnit::Piece, 95.00, 780.00, "9 A 220 V|25 A 220 V|40 A 380 V",
      "WEG|Schneider|Siemens" },
    { 3, "Lâmpada LED tubular", QuantityUnit::Piece, 9.90, 39.00, "9 W 60 cm|18 W 120 cm",
      "Philips|Osram|Avant" },
    { 3, "Eletroduto de PVC rígido", QuantityUnit::Metre, 2.40, 16.00, "1/2\"|3/4\"|1\"",
      "Tigre|Amanco" },
    { 3, "Fita isolante 19 mm x 20 m", QuantityUnit::Piece, 4.50, 14.90, "preta|antichama",
      "3M|Tigre" },
    { 4, "Tinta esmalte sintético", QuantityUnit::Litre, 28.00, 72.00,
      "branco|preto fosco|cinza RAL 7035|amarelo segurança", "Suvinil|Coral|Sherwin-Williams" },
    { 4, "Tinta epóxi bicomponente", QuantityUnit::Litre, 65.00, 180.00,
      "cinza RAL 7040|verde piso|azul segurança", "Sherwin-Williams|WEG Tintas" },
    { 4, "Thinner para limpeza", QuantityUnit::Litre, 12.00, 26.00, "galão 5 L|lata 18 L",
      "Coral|Anjo" },
    { 4, "Primer anticorrosivo", QuantityUnit::Litre, 30.00, 68.00, "óxido de ferro|zarcão",
      "Suvinil|Coral" },
    { 5, "Caixa de papelão ondulado", QuantityUnit::Piece, 1.20, 9.80,
      "30 x 20 x 15 cm|40 x 30 x 25 cm|60 x 40 x 40 cm", "Klabin|Irani" },
    { 5, "Filme stretch 500 mm", QuantityUnit::Kilogram, 11.00, 19.50, "20 micras|25 micras",
      "Polo Films" },
    { 5, "Fita adesiva transparente 48 mm x 100 m", QuantityUnit::Piece, 3.90, 8.90,
      "acrílica|hot melt", "3M|Adelbras" },
    { 5, "Pallet de madeira PBR", QuantityUnit::Piece, 38.00, 75.00, "1,00 x 1,20 m|reforçado",
      "Madeireira Catarinense" },
    { 6, "Luva de vaqueta", QuantityUnit::Piece, 7.50, 22.00, "tamanho M|tamanho G|punho longo",
      "Volk|Danny" },
    { 6, "Óculos de proteção", QuantityUnit::Piece, 4.90, 35.00, "incolor|fumê|ampla visão",
      "3M|Kalipso" },
    { 6, "Protetor auricular tipo plug", QuantityUnit::Piece, 0.90, 4.50,
      "silicone|espuma com cordão", "3M|Pomp" },
    { 6, "Capacete de segurança classe B", QuantityUnit::Piece, 16.00, 48.00,
      "branco com jugular|amarelo com carneira", "MSA|3M" },
    { 6, "Botina de segurança com biqueira", QuantityUnit::Piece, 62.00, 189.00,
      "nº 38|nº 40|nº 42|nº 44", "Marluvas|Bracol" },
    { 6, "Respirador PFF2 sem válvula", QuantityUnit::Piece, 1.80, 6.90, "dobrável|concha",
      "3M|Air Safety" },
    { 7, "Papel sulfite A4 75 g/m²", QuantityUnit::Piece, 22.00, 34.00,
      "resma 500 folhas|caixa 10 resmas", "Chamex|Report" },
    { 7, "Caneta esferográfica", QuantityUnit::Piece, 0.70, 3.20, "azul|preta|vermelha",
      "BIC|Faber-Castell" },
    { 7, "Toner para impressora laser", QuantityUnit::Piece, 89.00, 520.00,
      "preto 3.000 páginas|preto 10.000 páginas", "HP|Brother|Samsung" },
    { 7, "Pasta suspensa marmorizada", QuantityUnit::Piece, 1.60, 3.90, "com visor|com grampo",
      "Dello" },
    { 8, "Chapa de aço SAE 1020", QuantityUnit::Kilogram, 7.20, 12.80,
      "3,00 mm|4,75 mm|6,35 mm|9,53 mm", "Gerdau|Usiminas|CSN" },
    { 8, "Barra redonda de aço SAE 1045", QuantityUnit::Kilogram, 8.10, 14.30,
      "Ø 1/2\"|Ø 1\"|Ø 2\"|Ø 3\"", "Gerdau|Villares" },
    { 8, "Tubo de aço carbono sem costura", QuantityUnit::Metre, 42.00, 310.00,
      "1\" SCH 40|2\" SCH 40|3\" SCH 80", "Vallourec|Tenaris" },
    { 8, "Cantoneira de abas iguais", QuantityUnit::Kilogram, 7.40, 11.60,
      "1\" x 1/8\"|2\" x 3/16\"|3\" x 1/4\"", "Gerdau" },
    { 8, "Chapa de alumínio liga 5052", QuantityUnit::Kilogram, 28.00, 46.00,
      "1,5 mm|3,0 mm|6,0 mm", "CBA|Novelis" },
    { 9, "Óleo hidráulico ISO VG 68", QuantityUnit::Litre, 14.00, 29.00, "balde 20 L|tambor 200 L",
      "Petronas|Ipiranga|Mobil" },
    { 9, "Graxa de lítio EP2", QuantityUnit::Kilogram, 22.00, 48.00, "pote 1 kg|balde 20 kg",
      "Mobil|Shell" },
    { 9, "Óleo de corte solúvel", QuantityUnit::Litre, 16.00, 34.00, "balde 20 L|tambor 200 L",
      "Quimatic|Ipiranga" },
    { 9, "Óleo para engrenagens ISO VG 220", QuantityUnit::Litre, 18.00, 39.00,
      "balde 20 L|tambor 200 L", "Mobil|Petronas" },
    { 10, "Broca de aço rápido", QuantityUnit::Piece, 3.90, 95.00,
      "Ø 4 mm|Ø 6 mm|Ø 8 mm|Ø 10 mm|Ø 13 mm", "Irwin|Dormer|Bosch" },
    { 10, "Disco de corte para aço", QuantityUnit::Piece, 3.20, 19.90,
      "4.1/2\" x 1,0 mm|7\" x 1,6 mm|9\" x 2,0 mm", "Norton|Bosch" },
    { 10, "Chave combinada", QuantityUnit::Piece, 12.00, 68.00, "10 mm|13 mm|17 mm|19 mm|24 mm",
      "Gedore|Tramontina" },
    { 10, "Lixa d'água", QuantityUnit::Piece, 0.90, 3.50, "grão 120|grão 220|grão 400",
      "Norton|3M" },
    { 10, "Alicate universal isolado", QuantityUnit::Piece, 29.00, 118.00, "6\"|8\"",
      "Gedore|Tramontina|Belzer" },
    { 11, "Mangueira hidráulica R2", QuantityUnit::Metre, 24.00, 96.00, "1/4\"|1/2\"|3/4\"|1\"",
      "Parker|Gates" },
    { 11, "Válvula esfera monobloco", QuantityUnit::Piece, 18.00, 240.00,
      "1/2\" BSP|1\" BSP|2\" BSP", "Docol|Deca" },
    { 11, "Registro de gaveta bruto", QuantityUnit::Piece, 22.00, 165.00, "3/4\"|1\"|1.1/2\"",
      "Docol|Deca" },
    { 11, "Tubo de PVC soldável", QuantityUnit::Metre, 3.10, 28.00, "25 mm|32 mm|50 mm|75 mm",
      "Tigre|Amanco" },
    { 12, "Cilindro pneumático ISO 15552", QuantityUnit::Piece, 240.00, 1350.00,
      "Ø 32 x 100 mm|Ø 50 x 200 mm|Ø 63 x 250 mm", "Festo|Parker|SMC" },
    { 12, "Válvula solenoide 5/2 vias", QuantityUnit::Piece, 130.00, 690.00,
      "1/8\" 24 V|1/4\" 24 V|1/4\" 220 V", "Festo|SMC" },
    { 12, "Engate rápido para ar comprimido", QuantityUnit::Piece, 6.50, 39.00,
      "1/4\" macho|1/4\" fêmea|3/8\" macho", "Festo|Parker" },
    { 12, "Mangueira de poliuretano", QuantityUnit::Metre, 2.80, 9.90,
      "6 mm azul|8 mm azul|10 mm preta", "Festo|SMC" },
    { 13, "Detergente neutro galão 5 L", QuantityUnit::Piece, 14.00, 32.00,
      "concentrado|biodegradável", "Ypê|Limpol" },
    { 13, "Papel toalha interfolhado", QuantityUnit::Piece, 9.00, 24.00,
      "fardo 1.000 folhas|fardo 2.400 folhas", "Santher|Softys" },
    { 13, "Álcool etílico 70%", QuantityUnit::Litre, 6.50, 13.90, "líquido|gel", "Tupi|Itajá" },
    { 13, "Saco para lixo 100 L", QuantityUnit::Piece, 0.35, 1.10, "preto|azul reciclável",
      "Embalixo" },
    { 14, "Filtro de ar", QuantityUnit::Piece, 35.00, 420.00,
      "para compressor de parafuso|para empilhadeira", "Mann|Tecfil" },
    { 14, "Filtro de óleo", QuantityUnit::Piece, 19.00, 160.00,
      "para compressor|para unidade hidráulica", "Mann|Tecfil" },
    { 14, "Kit de reparo de válvula", QuantityUnit::Piece, 45.00, 380.00,
      "para válvula de 1\"|para válvula de 2\"", "Parker|Festo" },
    { 14, "Sensor indutivo M18", QuantityUnit::Piece, 69.00, 310.00, "PNP NA|NPN NF",
      "Sense|Balluff|Sick" },
    { 14, "Motor elétrico trifásico", QuantityUnit::Piece, 690.00, 4800.00,
      "1 CV 4 polos|2 CV 4 polos|5 CV 2 polos", "WEG|Voges" },
};

// One of the "|"-separated words of `list`.
QString pickFrom(DemoRandom &random, const char *list)
{
    // split always returns at least one element, so a list with no "|", such as the single brand
    // "Vonder", yields that word and index never receives zero.
    const QStringList words = QString::fromUtf8(list).split(QLatin1Char('|'));
    return words.at(qsizetype(random.index(std::size_t(words.size()))));
}

// Purchasing departments write whole technical descriptions into the material name.
const char *const kLongDescriptions[] = {
    "conforme especificação técnica ET-0425 revisão C, fornecimento com certificado de "
    "qualidade do lote, embalagem individual identificada com o código do material, número do "
    "pedido de compra e data de fabricação",
    "para uso na linha de produção 2, com laudo de ensaio dimensional, rastreabilidade por "
    "número de corrida, garantia mínima de doze meses contra defeitos de fabricação e manual "
    "técnico em português",
    "atendendo às normas ABNT NBR ISO 9001 e NR-12, entrega paletizada e filmada, com nota "
    "fiscal indicando o número da ordem de compra e o código do material em cada volume",
};

// IPI rates of the tax table (TIPI) in 1/100 of a percent; many materials are exempt.
const int kIpiRates[] = { 0, 0, 0, 325, 500, 500, 650, 1000, 1500 };

// Applied to both the razão social and the trading name of drawn suppliers; longer text falls back
// to a shorter form in drawSupplier.
constexpr qsizetype kMaxRazaoSocial = 60;
// drawMaterial cuts names that carry a long description to this length.
constexpr qsizetype kMaxMaterialName = 250;

} // namespace

// Spans over this file's static arrays, valid for the whole run of the program.
std::span<const DemoCompany> demoCompanies()
{
    return kCompanies;
}

std::span<const DemoFamily> demoFamilies()
{
    return kFamilies;
}

std::span<const DemoBuyer> demoBuyers()
{
    return kBuyers;
}

// The trade, both surnames and the place are drawn before the name form is chosen, even when that
// form uses only some of them. Every supplier therefore takes its draws in the same order up to
// the CNPJ.
DemoSupplier drawSupplier(DemoRandom &random)
{
    const Trade &trade = random.pick(kTrades);
    const QString name1 = surname(random);
    const QString name2 = surname(random);
    const QString tradeName = QString::fromUtf8(trade.longForm);
    const QString place = QString::fromUtf8(random.pick(kPlaces));

    DemoSupplier supplier;
    // Six name forms; a draw of 5 falls to the default EIRELI form.
    switch (random.between(0, 5)) {
    case 0:
        supplier.razaoSocial =
                QStringLiteral("%1 & %2 Comércio de %3 Ltda").arg(name1, name2, tradeName);
        supplier.nomeFantasia = QStringLiteral("%1 & %2").arg(name1, name2);
        break;
    case 1:
        supplier.razaoSocial = QStringLiteral("Distribuidora %1 de %2 Ltda").arg(place, tradeName);
        supplier.nomeFantasia =
                QStringLiteral("%1 %2").arg(QString::fromUtf8(trade.shortForm), place);
        break;
    case 2:
        supplier.razaoSocial = QStringLiteral("Metalúrgica %1 Ltda").arg(name1);
        supplier.nomeFantasia = QStringLiteral("Metalúrgica %1").arg(name1);
        break;
    case 3:
        supplier.razaoSocial = QStringLiteral("%1 %2 Indústria e Comércio S.A.")
                                       .arg(name1, QString::fromUtf8(trade.shortForm));
        supplier.nomeFantasia =
                QStringLiteral("%1 %2").arg(name1, QString::fromUtf8(trade.shortForm));
        break;
    case 4:
        supplier.razaoSocial = QStringLiteral("%1 Representações Comerciais Ltda - ME").arg(name1);
        supplier.nomeFantasia = QStringLiteral("%1 Representações").arg(name1);
        break;
    default:
        supplier.razaoSocial =
                QStringLiteral("%1 %2 EIRELI").arg(QString::fromUtf8(trade.shortForm), place);
        supplier.nomeFantasia =
                QStringLiteral("%1 %2").arg(QString::fromUtf8(trade.shortForm), place);
        break;
    }
    // A long combination falls back to the two surnames: "Nascimento & Figueiredo Comércio de
    // Componentes Pneumáticos Ltda" has 64 characters and becomes "Nascimento & Figueiredo Ltda",
    // which has 28. The longest surnames have 10 letters, so the fallback stays within 60.
    if (supplier.razaoSocial.size() > kMaxRazaoSocial)
        supplier.razaoSocial = QStringLiteral("%1 & %2 Ltda").arg(name1, name2);
    // The trading name falls back to the first surname alone.
    if (supplier.nomeFantasia.size() > kMaxRazaoSocial)
        supplier.nomeFantasia = name1;

    // Branch 0001 is the head office; a few suppliers sell from another branch.
    const QString branch = random.chance(850)
            ? QStringLiteral("0001")
            : QStringLiteral("000") + QChar(u'2' + char16_t(random.between(0, 7)));
    // The 8 random root digits and the 4 branch digits make the 12 digits that formatCnpj expects.
    // It appends the two check digits and formats them as "NN.NNN.NNN/NNNN-DD", 18 characters.
    supplier.cnpj = formatCnpj(digits(random, 8) + branch);

    // Landline numbers begin with 2, 3 or 4 and read "(DD) NNNN-NNNN", 14 characters. The mobile
    // form has 15, the maximum that DemoSupplier documents.
    const QString area = QString::fromUtf8(random.pick(kAreaCodes));
    if (random.chance(200)) // a mobile number: nine digits, the first a 9
        supplier.phone =
                QStringLiteral("(%1) 9%2-%3").arg(area, digits(random, 4), digits(random, 4));
    else
        supplier.phone = QStringLiteral("(%1) %2%3-%4")
                                 .arg(area, QString::number(random.between(2, 4)),
                                      digits(random, 3), digits(random, 4));
    return supplier;
}

DemoMaterial drawMaterial(DemoRandom &random, int code)
{
    // The product row decides the unit, family, price range and name parts of the material.
    const Product &product = random.pick(kProducts);
    DemoMaterial material;
    material.unit = product.unit;
    // Codes 53, 106, 159 and so on get a long description appended.
    material.longName = code % 53 == 0;
    // Codes 37, 74 and so on stay without a family. A code that is a multiple of both 37 and 53,
    // the first being 1961, has no family and a long name.
    if (code % 37 != 0)
        material.familyCode = product.family;

    // e.g. "Porca sextavada M10", optionally followed by " - Ciser".
    QString name =
            QString::fromUtf8(product.name) + QLatin1Char(' ') + pickFrom(random, product.variants);
    if (random.chance(300))
        name += QStringLiteral(" - ") + pickFrom(random, product.brands);
    // The description joins after a comma. A name over 250 characters is cut at exactly 250, which
    // may split a word.
    if (material.longName) {
        name += QStringLiteral(", ") + QString::fromUtf8(random.pick(kLongDescriptions));
        if (name.size() > kMaxMaterialName)
            name.truncate(kMaxMaterialName);
    }
    material.name = name;

    // Prices keep four decimals, as suppliers quote small parts in fractions of a centavo.
    const auto low = std::int64_t(product.minPrice * 10000.0 + 0.5);
    // Adding 0.5 before the conversion rounds to the nearest ten-thousandth, so a product of 0.08
    // and 10000 that is stored just below 800 still gives 800, and 3.50 gives 35000.
    const auto high = std::int64_t(product.maxPrice * 10000.0 + 0.5);
    // A price between the two converted bounds, in ten-thousandths of a real.
    material.unitPrice = random.between(low, high);
    if (material.unitPrice >= 100 * 10000) // whole centavos above 100 reais
        material.unitPrice -= material.unitPrice % 100;
    // Three of the nine entries are zero. The rate is drawn per material, so two materials of the
    // same product can carry different rates.
    material.ipiBasisPoints = random.pick(kIpiRates);
    return material;
}

} // namespace norva::erpdb
