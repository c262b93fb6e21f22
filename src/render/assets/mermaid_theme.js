{
  darkMode: false,
  background: '#f8fafc',
  primaryColor: '#1168BD',
  primaryTextColor: '#ffffff',
  primaryBorderColor: '#0B4884',
  secondaryColor: '#23A2D9',
  secondaryTextColor: '#ffffff',
  tertiaryColor: '#e2e8f0',
  tertiaryTextColor: '#334155',
  lineColor: '#94a3b8',
  textColor: '#334155',
  fontSize: '15px'
}
