-- Shared lookup rows: telephone area codes, nationalities, income tax of day labourers.

insert into ddd (ddno, ddname) values
    ('02', '서울'), ('031', '경기'), ('032', '인천'), ('033', '강원'),
    ('041', '충남'), ('042', '대전'), ('043', '충북'), ('044', '세종'),
    ('051', '부산'), ('052', '울산'), ('053', '대구'), ('054', '경북'),
    ('055', '경남'), ('061', '전남'), ('062', '광주'), ('063', '전북'),
    ('064', '제주'), ('010', '휴대전화'), ('070', '인터넷전화')
on conflict (ddno) do nothing;

insert into nationalcode (ncode, ncodename) values
    ('KOR', '대한민국'), ('CHN', '중국'), ('VNM', '베트남'), ('THA', '태국'),
    ('PHL', '필리핀'), ('IDN', '인도네시아'), ('UZB', '우즈베키스탄'), ('KHM', '캄보디아'),
    ('MMR', '미얀마'), ('NPL', '네팔'), ('MNG', '몽골'), ('LKA', '스리랑카'),
    ('BGD', '방글라데시'), ('PAK', '파키스탄'), ('KGZ', '키르기스스탄'), ('KAZ', '카자흐스탄'),
    ('RUS', '러시아'), ('TLS', '동티모르'), ('LAO', '라오스'), ('IND', '인도'),
    ('JPN', '일본'), ('TWN', '대만'), ('USA', '미국'), ('CAN', '캐나다'),
    ('AUS', '호주'), ('GBR', '영국'), ('DEU', '독일'), ('FRA', '프랑스'),
    ('TUR', '터키'), ('UKR', '우크라이나'), ('TJK', '타지키스탄'), ('MYS', '말레이시아'),
    ('NZL', '뉴질랜드'), ('BRA', '브라질'), ('MEX', '멕시코'), ('EGY', '이집트'),
    ('NGA', '나이지리아'), ('ZAF', '남아프리카공화국'), ('ETC', '기타')
on conflict (ncode) do nothing;

-- Income tax of daily workers: 150,000 won a day free, 6 %, 55 % reduction of
-- the computed tax, local income tax 10 % of the income tax.
insert into boyuntax (bygubn, bydate, bycode, bygkumk, byrate1, byrate2, byrate3) values
    ('G', '20000101', '01', 150000, 6, 55, 10)
on conflict (bygubn, bydate, bycode) do nothing;
